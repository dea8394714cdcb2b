"""The package as a user installs it: `pip install .` into a virtual
environment, the wheel into a second one with no compiler on PATH, and a real
Dask cluster (`dask scheduler`, two `dask worker` processes on loopback) whose
workers have nothing but that wheel. The wheel is built once for the file."""

import json
import os
import re
import shutil
import subprocess
import textwrap
import time

import pytest

import fragtraj
from conftest import FIELD_DESCRIPTION as DESCRIPTION

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
PYTHON = "/usr/bin/python3"  # Debian's, whose packages serve the environments
COMPILERS = ("cc", "c++", "gcc", "g++", "clang", "clang++", "cmake")

distributed = pytest.importorskip("distributed")


def clean_env(**changes):
    """This environment without the build tree's package or program."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("PYTHONPATH", "FRAGTRAJ_EXECUTABLE", "VIRTUAL_ENV")}
    env.update(changes)
    return env


def run(args, **options):
    options.setdefault("env", clean_env())
    options.setdefault("timeout", 900)
    done = subprocess.run(args, capture_output=True, text=True, **options)
    assert done.returncode == 0, f"{args}\n{done.stdout[-3000:]}\n{done.stderr[-3000:]}"
    return done


def source_copy(folder):
    """The project's files, as a fresh clone has them, copied into FOLDER."""
    listed = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True, check=True).stdout
    for name in filter(None, listed.decode().split("\0")):
        if os.path.isfile(os.path.join(SOURCE, name)):
            os.makedirs(os.path.join(folder, os.path.dirname(name)), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE, name), os.path.join(folder, name))
    return folder


def new_venv(folder):
    run([PYTHON, "-m", "venv", "--system-site-packages", str(folder)])
    return os.path.join(folder, "bin")


def readme_install_block():
    """The guide's shell block that makes an environment and installs into it."""
    with open(os.path.join(SOURCE, "docs", "guide", "python.md"), encoding="utf-8") as f:
        blocks = re.findall(r"^ *```sh\n(.*?)^ *```", f.read(), re.S | re.M)
    (block,) = [b for b in blocks if "pip install --no-build-isolation ." in b]
    return textwrap.dedent(block)


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    """The guide's `pip install .` into a fresh environment, then `pip wheel .`
    from the same tree (its compiled build is reused): (environment's bin, wheel)."""
    if shutil.which("git") is None or subprocess.run(
            ["git", "-C", SOURCE, "rev-parse"], capture_output=True).returncode != 0:
        pytest.skip("the source is not a git checkout: its files are not known")
    root = tmp_path_factory.mktemp("pip")
    tree = source_copy(str(root / "source"))
    home = root / "home"
    home.mkdir()
    env = clean_env(HOME=str(home), CMAKE_BUILD_PARALLEL_LEVEL=str(os.cpu_count() or 2))
    if shutil.which("ccache"):
        env["CMAKE_ARGS"] = "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    run(["sh", "-e", "-c", readme_install_block()], cwd=tree, env=env)
    bin_folder = str(home / "fragtraj-env" / "bin")
    run([os.path.join(bin_folder, "python"), "-m", "pip", "wheel", "--no-build-isolation",
         "--no-index", "--no-deps", "-w", str(root / "dist"), "."], cwd=tree, env=env)
    (wheel,) = (root / "dist").glob("fragtraj-*.whl")
    return bin_folder, str(wheel)


@pytest.fixture(scope="module")
def bare(installed, tmp_path_factory):
    """A second fresh environment with only the wheel installed, used with a
    PATH that has no compiler and no build tool: its bin folder."""
    bin_folder = new_venv(tmp_path_factory.mktemp("bare") / "venv")
    run([os.path.join(bin_folder, "python"), "-m", "pip", "install", "--no-index",
         installed[1]], env=clean_env(PATH=bin_folder))
    return bin_folder


def bare_env(bin_folder, **changes):
    return clean_env(PATH=bin_folder, **changes)


def unsplit(executable, folder):
    path = folder / "field.json"
    path.write_text(json.dumps(DESCRIPTION))
    run([executable, "field", str(path), "--quiet", "--out", str(folder)])
    return (folder / "summary.json").read_text(), (folder / "rings.csv").read_text()


@pytest.fixture(scope="module")
def expected(executable, tmp_path_factory):
    return unsplit(executable, tmp_path_factory.mktemp("expected"))


def test_pip_install_gives_package_program_and_command(installed, expected, tmp_path):
    bin_folder, _ = installed
    python = os.path.join(bin_folder, "python")
    # From another folder, with nothing pointing at the source or the build.
    probe = run([python, "-c", "import fragtraj, os; from fragtraj import _program; "
                 "print(fragtraj.__file__); print(_program.find_program()); "
                 "print(fragtraj.run(**fragtraj.example_case()).range)"], cwd=tmp_path)
    package, program, reach = probe.stdout.split()
    assert package.startswith(os.path.dirname(bin_folder)) and reach == "625.27"
    assert program == os.path.join(os.path.dirname(package), "bin", "fragtraj")
    assert run([os.path.join(bin_folder, "fragtraj"), "--version"], cwd=tmp_path).stdout \
        == f"fragtraj {fragtraj.__version__}\n"
    # The installed metadata's licence is the README's: version 2 or later.
    licence = run([python, "-c", "import importlib.metadata as m; d = m.metadata('fragtraj'); "
                   "print(d['License']); print(*d.get_all('Classifier'), sep='\\n')"], cwd=tmp_path)
    assert licence.stdout.splitlines()[0] == "GPL-2.0-or-later"
    assert "GNU General Public License v2 or later (GPLv2+)" in licence.stdout
    (tmp_path / "field.json").write_text(json.dumps(DESCRIPTION))
    run([python, "-m", "fragtraj", "field", "field.json", "--local-cluster", "1", "--shards", "3",
         "--out", "out"], cwd=tmp_path)
    assert ((tmp_path / "out" / "summary.json").read_text(),
            (tmp_path / "out" / "rings.csv").read_text()) == expected
    # The installed command hands its report to the package installed with it.
    run([os.path.join(bin_folder, "fragtraj"), "report", "out", "-o", "report.html"], cwd=tmp_path)
    assert '<data value="' in (tmp_path / "report.html").read_text()


def test_the_wheel_runs_where_there_is_no_compiler(bare, expected, tmp_path):
    env = bare_env(bare)
    assert [shutil.which(tool, path=env["PATH"]) for tool in COMPILERS] == [None] * len(COMPILERS)
    python = os.path.join(bare, "python")
    # The console entry point passes the arguments, the streams and the status on.
    refused = subprocess.run(["fragtraj", "batch", "--threads", "0"], input="",
                             capture_output=True, text=True, env=env, cwd=tmp_path, timeout=60)
    assert refused.returncode == 2 and refused.stderr.startswith("fragtraj batch: ")
    assert run(["fragtraj", "--version"], env=env, cwd=tmp_path).stdout.startswith("fragtraj ")
    result = run([python, "-c", "import fragtraj, sys; sys.stdout.write(fragtraj.field("
                  f"{json.dumps(DESCRIPTION)!r}).summary_json)"], env=env, cwd=tmp_path)
    assert result.stdout == expected[0]
    # The map module travels in the wheel, beside the program.
    (tmp_path / "site.json").write_text(json.dumps(dict(DESCRIPTION, site={"latitude": 52.1,
                                                                           "longitude": 13.6})))
    run(["fragtraj", "field", "site.json", "--quiet", "--out", "map"], env=env, cwd=tmp_path)
    assert (tmp_path / "map" / "rings.geojson").read_text().startswith('{"type":"FeatureCollection"')


def test_the_environments_kernel_imports_the_package(installed, tmp_path):
    # A notebook's default kernel is Debian's python3, which cannot import a
    # package installed in an environment; the guide registers the environment's.
    bin_folder, _ = installed
    run([os.path.join(bin_folder, "python"), "-m", "ipykernel", "install", "--prefix",
         str(tmp_path / "jupyter"), "--name", "fragtraj-env", "--display-name",
         "Python (fragtraj-env)"])
    # The registered kernel must start the environment's own interpreter: the
    # default kernel's Python does not see a package installed with pip there.
    kernel = json.loads((tmp_path / "jupyter" / "share" / "jupyter" / "kernels" / "fragtraj-env"
                         / "kernel.json").read_text())
    assert kernel["display_name"] == "Python (fragtraj-env)"
    assert os.path.dirname(kernel["argv"][0]) == bin_folder
    reached = run([kernel["argv"][0], "-c", "import fragtraj; print(fragtraj.run(**fragtraj.example_case()).range)"])
    assert reached.stdout.strip() == "625.27"


def test_the_wheel_installs_for_the_user(installed, tmp_path):
    # Debian's own interpreter, a user's site of its own (--user, never the system's).
    env = clean_env(PYTHONUSERBASE=str(tmp_path / "user"))
    run([PYTHON, "-m", "pip", "install", "--user", "--break-system-packages", "--no-index",
         "--no-deps", installed[1]], env=env)
    probe = run([PYTHON, "-c", "import fragtraj; from fragtraj import _program; "
                 "print(fragtraj.__file__); print(_program.find_program())"], env=env, cwd=tmp_path)
    package, program = probe.stdout.split()
    assert package.startswith(str(tmp_path / "user")) and os.access(program, os.X_OK)
    assert run([str(tmp_path / "user" / "bin" / "fragtraj"), "--version"], env=env).stdout \
        == f"fragtraj {fragtraj.__version__}\n"
    # The QGIS plugin goes where the user's QGIS profile has its plugins, and
    # runs the program installed with it.
    plugins = tmp_path.joinpath("user", "share", "QGIS", "QGIS3", "profiles", "default", "python",
                                "plugins")
    assert (plugins / "fragtraj_qgis" / "metadata.txt").is_file()
    if subprocess.run([PYTHON, "-c", "import qgis.core"], capture_output=True).returncode == 0:
        found = run([PYTHON, "-c", "import sys; sys.path.insert(0, sys.argv[1]); "
                     "from fragtraj_qgis import program; print(program.find_program())",
                     str(plugins)], env={**env, "PATH": "/usr/bin:/bin"}, cwd=tmp_path)
        assert found.stdout.strip() == str(tmp_path / "user" / "bin" / "fragtraj")


class Cluster:
    """A `dask scheduler` and its `dask worker` processes on loopback, each
    run by the given environment's interpreter; all stopped at the end."""

    def __init__(self, folder, python):
        self.folder, self.python, self.processes = folder, python, []
        scheduler_file = folder / "scheduler.json"
        self.scheduler_file = str(scheduler_file)
        self._start("scheduler", python, ["--host", "127.0.0.1", "--port", "0",
                                          "--no-dashboard"])
        self.address = self._wait(lambda: scheduler_file.exists() and scheduler_file.stat().st_size
                                  and json.loads(scheduler_file.read_text())["address"],
                                  "the scheduler's address")

    def _start(self, role, python, options):
        log = open(self.folder / f"{role}-{len(self.processes)}.log", "w")
        # A worker as the guide starts one in an environment: fragtraj-worker
        # (`dask worker` there is Debian's, with no fragtraj to import); an
        # interpreter without the package has only `dask worker`.
        ours = os.path.join(os.path.dirname(python), "fragtraj-worker")
        command = ([ours] if role == "worker" and os.path.exists(ours)
                   else [python, shutil.which("dask") or "/usr/bin/dask", role])
        self.processes.append((subprocess.Popen(
            [*command, "--scheduler-file", self.scheduler_file, *options],
            stdout=log, stderr=subprocess.STDOUT, cwd=self.folder,
            env=bare_env(os.path.dirname(python))), log))
        return self.processes[-1][0]

    def worker(self, python, name):
        return self._start("worker", python, ["--host", "127.0.0.1", "--nthreads", "1",
                                              "--name", name, "--no-dashboard"])

    def _wait(self, state, what, timeout=120):
        deadline = time.monotonic() + timeout
        while not (value := state()):
            for process, _ in self.processes:
                assert process.poll() is None, f"a Dask process ended while waiting for {what}"
            assert time.monotonic() < deadline, f"no {what} after {timeout} s"
            time.sleep(0.05)
        return value

    def wait_for_workers(self, client, names):
        self._wait(lambda: sorted(w["name"] for w in client.scheduler_info()["workers"].values())
                   == sorted(names), f"workers {names}")

    def stop(self, process):
        process.terminate()
        process.wait(timeout=60)

    def close(self):
        for process, log in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=60)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            log.close()


@pytest.fixture
def cluster(bare, tmp_path):
    started = Cluster(tmp_path, os.path.join(bare, "python"))
    try:
        yield started
    finally:
        started.close()


def test_workers_with_only_the_wheel_fly_the_unsplit_bytes(cluster, bare, expected, tmp_path):
    python = os.path.join(bare, "python")
    cluster.worker(python, "a")
    cluster.worker(python, "b")
    with distributed.Client(cluster.address, timeout=60) as client:
        cluster.wait_for_workers(client, ["a", "b"])
        result = fragtraj.field(DESCRIPTION, client=client, shards=6)
        pids = client.run(os.getpid)
    assert (result.summary_json, result.rings_csv) == expected
    assert len(set(pids.values())) == 2 and os.getpid() not in pids.values()
    # The shell route from the workers' environment, with its progress kept
    # off a standard error that is not a terminal: only the program's summary.
    (tmp_path / "field.json").write_text(json.dumps(DESCRIPTION))
    shell = run([python, "-m", "fragtraj", "field", "field.json", "--scheduler", cluster.address,
                 "--out", "shell"], env=bare_env(bare), cwd=tmp_path)
    assert result.summary_text.startswith("401 fragments flown")
    assert shell.stderr.endswith(result.summary_text), shell.stderr
    assert "fragment/s" not in shell.stderr
    assert (tmp_path / "shell" / "summary.json").read_text() == expected[0]


def test_a_worker_without_the_package_is_named_in_one_line(cluster, bare, tmp_path):
    cluster.worker(os.path.join(bare, "python"), "with")
    # Debian's interpreter outside the environments has no fragtraj.
    cluster.worker(PYTHON, "without")
    with distributed.Client(cluster.address, timeout=60) as client:
        cluster.wait_for_workers(client, ["with", "without"])
        lacking = next(a for a, w in client.scheduler_info()["workers"].items()
                       if w["name"] == "without")
        with pytest.raises(fragtraj.FieldError) as raised:
            fragtraj.field(DESCRIPTION, client=client, shards=4)
    message = str(raised.value)
    assert "\n" not in message
    assert message.startswith(f"worker {lacking}: no usable fragtraj package "
                              "(ModuleNotFoundError: No module named 'fragtraj')")
    assert f"fragtraj {fragtraj.__version__} wheel" in message
    (tmp_path / "field.json").write_text(json.dumps(DESCRIPTION))
    shell = subprocess.run([os.path.join(bare, "python"), "-m", "fragtraj", "field", "field.json",
                            "--scheduler", cluster.address], capture_output=True, text=True,
                           env=bare_env(bare), cwd=tmp_path, timeout=300)
    assert shell.returncode == 2
    assert shell.stderr == f"python3 -m fragtraj field: {message}\n"

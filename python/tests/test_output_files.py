"""Every Python output path (the report as HTML and PDF, the plot command)
against every kind of target, as root and as an unprivileged user: a regular
file or a new name is replaced whole; a device node, a FIFO, a link to a device
or to this process's standard output is written in place and stays what it
was; a full device is one line and status 2; "-" is standard output. A report
killed while it writes leaves no temporary file. The device nodes are made
here, in a folder of the test's own, never the machine's."""

import contextlib
import glob
import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

import pytest

from conftest import FIELD_DESCRIPTION
from fragtraj import _output_files

IS_ROOT = os.geteuid() == 0
UNPRIVILEGED = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
NULL_DEVICE, FULL_DEVICE = (1, 3), (1, 7)  # what /dev/null and /dev/full are, as numbers


def _complete(kind, data):
    """Whether DATA is a whole output of KIND, its end and all."""
    ends = {"html": (b"<!DOCTYPE html>", b"</html>"), "pdf": (b"%PDF-", b"%%EOF"),
            "png": (b"\x89PNG\r\n\x1a\n", b"IEND\xaeB`\x82")}[kind]
    return data.startswith(ends[0]) and data.rstrip().endswith(ends[1])


@pytest.fixture(scope="module")
def workspace(executable):
    """A folder any user may write in, with a small field's outputs."""
    folder = tempfile.mkdtemp(prefix="fragtraj-outputs-")
    os.chmod(folder, 0o777)
    field = os.path.join(folder, "field")
    os.mkdir(field)
    with open(os.path.join(field, "field.json"), "w") as f:
        json.dump(FIELD_DESCRIPTION, f)
    subprocess.run([executable, "field", "field.json", "--quiet"], cwd=field, check=True)
    os.mkdir(os.path.join(folder, "home"), 0o777)
    os.chmod(os.path.join(folder, "home"), 0o777)  # matplotlib's cache, any user's
    yield folder
    shutil.rmtree(folder)


def _writer_command(executable, writer, folder, target):
    if writer == "plot png":
        return [sys.executable, "-m", "fragtraj", "plot", "field_map", "--field", folder,
                "-o", target, "--format", "png"]
    return [executable, "report", folder, "-o", target, "--format", writer.split()[1]]


def _make_target(folder, kind):
    """The target of KIND in FOLDER (made writable by anyone): its name."""
    path = os.path.join(folder, "target")
    if kind == "regular file":
        with open(path, "w") as f:
            f.write("the previous output")
    elif kind in ("device node", "full device", "link to a device"):
        numbers = FULL_DEVICE if kind == "full device" else NULL_DEVICE
        node = os.path.join(folder, "node")
        os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(*numbers))
        os.chmod(node, 0o666)
        if kind == "link to a device":
            os.symlink(node, path)
        else:
            path = node
    elif kind == "FIFO":
        os.mkfifo(path)
        os.chmod(path, 0o666)
    elif kind == "link to standard output":
        os.symlink("/proc/self/fd/1", path)
    elif kind == "-":
        return "-"
    with contextlib.suppress(FileNotFoundError):
        os.lchown(path, 65534, 65534)  # nobody's, for the unprivileged runs
    return path


def _node(path):
    status = os.lstat(path)
    return stat.S_IFMT(status.st_mode), status.st_rdev


@contextlib.contextmanager
def _fifo_reader(path):
    """What a reader of the FIFO PATH gets, in a list filled when it ends."""
    got = []

    def read():
        with open(path, "rb") as f:
            got.append(f.read())

    reader = threading.Thread(target=read)
    reader.start()
    try:
        yield got
    finally:
        if reader.is_alive():  # the writer never opened it: let the reader see an end
            with contextlib.suppress(OSError):
                os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
        reader.join()


TARGETS = ["regular file", "new name", "device node", "full device", "FIFO", "link to a device",
           "link to standard output", "-"]


@pytest.mark.skipif(not IS_ROOT, reason="device nodes and a second user need root")
@pytest.mark.parametrize("user", ["root", "unprivileged"])
@pytest.mark.parametrize("writer", ["report html", "report pdf", "plot png"])
def test_every_target_keeps_its_kind_and_gets_the_bytes(executable, workspace, writer, user):
    kind = writer.split()[1]
    failures = []
    for target_kind in TARGETS:
        folder = tempfile.mkdtemp(dir=workspace)
        os.chmod(folder, 0o777)
        target = _make_target(folder, target_kind)
        before = {name: _node(os.path.join(folder, name)) for name in os.listdir(folder)}
        captured = os.path.join(folder, "..", os.path.basename(folder) + ".stdout")
        command = _writer_command(executable, writer, os.path.join(workspace, "field"), target)
        home = os.path.join(workspace, "home")
        environment = {**os.environ, "MPLCONFIGDIR": home, "HOME": home}
        with open(captured, "wb") as stdout, \
                (_fifo_reader(target) if target_kind == "FIFO" else contextlib.nullcontext([])) as fifo:
            done = subprocess.run((UNPRIVILEGED if user == "unprivileged" else []) + command,
                                  stdout=stdout, stderr=subprocess.PIPE, env=environment,
                                  timeout=300)
        with open(captured, "rb") as f:
            printed = f.read()
        after = {name: _node(os.path.join(folder, name)) for name in os.listdir(folder)}
        problems = []
        if target_kind == "full device":
            if done.returncode != 2 or done.stderr.decode().splitlines()[-1:] != [
                    f"{_refuser(writer)}: cannot write {target}: No space left on device"]:
                problems.append(f"status {done.returncode}, {done.stderr!r}")
        elif done.returncode != 0:
            problems.append(f"status {done.returncode}, {done.stderr!r}")
        expected_after = dict(before)
        if target_kind == "new name":
            expected_after["target"] = (stat.S_IFREG, 0)
        if after != expected_after:
            problems.append(f"the folder held {before}, now {after}")
        if target_kind in ("regular file", "new name"):
            with open(target, "rb") as f:
                written = f.read()
        elif target_kind in ("link to standard output", "-"):
            written = printed
        elif target_kind == "FIFO":
            written = fifo[0] if fifo else b""
        else:
            written = None  # a device keeps nothing to look at
        if written is not None and not _complete(kind, written):
            problems.append(f"{len(written)} bytes, not a whole {kind}")
        if target_kind not in ("link to standard output", "-") and printed:
            problems.append(f"{len(printed)} bytes on standard output")
        if problems:
            failures.append(f"{target_kind}: " + "; ".join(problems))
    assert not failures, "\n".join(failures)


def _refuser(writer):
    return "python3 -m fragtraj plot" if writer.startswith("plot") else "fragtraj report"


@pytest.mark.parametrize("name, descriptor", [
    ("-", None),  # taken before any name is looked at
    ("/dev/stdout", (1, True)),
    ("/dev/stderr", (2, True)),
    ("/dev/fd/1", (1, True)),
    ("/proc/self/fd/1", (1, True)),
    (f"/proc/{os.getpid()}/fd/2", (2, True)),
    ("/proc/1/fd/1", ("/proc/1/fd/1", False)),
    ("/dev/null", None),
    ("report.html", None),
])
def test_names_of_descriptors_are_known_without_touching_them(name, descriptor):
    # Only links are read here: nothing is opened or written.
    assert _output_files._descriptor_named(name) == descriptor


def test_a_chain_of_links_to_standard_output_is_followed(tmp_path):
    (tmp_path / "first").symlink_to("second")
    (tmp_path / "second").symlink_to("/proc/self/fd/1")
    (tmp_path / "loop").symlink_to("loop")
    assert _output_files._descriptor_named(tmp_path / "first") == (1, True)
    assert _output_files._descriptor_named(tmp_path / "loop") is None


@pytest.mark.parametrize("ending", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT])
def test_a_report_killed_while_it_writes_leaves_no_temporary(executable, workspace, ending):
    folder = tempfile.mkdtemp(dir=workspace)
    target = os.path.join(folder, "report.pdf")
    partial = glob.escape(target) + ".partial-*"
    for _ in range(5):  # a report done before it was seen writing is tried again
        run = subprocess.Popen([executable, "report", os.path.join(workspace, "field"),
                                "-o", target], stderr=subprocess.PIPE)
        while run.poll() is None and not glob.glob(partial):
            time.sleep(0.005)
        if run.poll() is None:
            run.send_signal(ending)
            run.communicate(timeout=300)
            assert run.returncode == -ending
            break
        run.communicate()
        os.unlink(target)
    else:
        pytest.fail("the report never seen writing")
    assert os.listdir(folder) == []

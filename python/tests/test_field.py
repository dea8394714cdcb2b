"""fragtraj.field over a real Dask cluster: two worker processes started and
stopped by the test, the same bytes as one unsplit fragtraj field run; the
shell route; and a bad description's one line."""

import json
import os
import subprocess
import sys
import time
import warnings

import pytest

import fragtraj
import fragtraj.units
from conftest import FIELD_DESCRIPTION as DESCRIPTION

distributed = pytest.importorskip("distributed")


@pytest.fixture(scope="module")
def unsplit(executable, tmp_path_factory):
    folder = tmp_path_factory.mktemp("unsplit")
    path = folder / "field.json"
    path.write_text(json.dumps(DESCRIPTION))
    subprocess.run([executable, "field", str(path), "--quiet", "--out", str(folder)], check=True)
    return (folder / "summary.json").read_text(), (folder / "rings.csv").read_text()


@pytest.fixture(scope="module")
def summary_lines(executable, tmp_path_factory):
    """What an unsplit fragtraj field run of the description ends with."""
    folder = tmp_path_factory.mktemp("told")
    path = folder / "field.json"
    path.write_text(json.dumps(DESCRIPTION))
    done = subprocess.run([executable, "field", str(path), "--out", str(folder)], check=True,
                          stderr=subprocess.PIPE, text=True)
    assert done.stderr.startswith("401 fragments flown") and "\nHFD " in done.stderr
    return done.stderr


@pytest.fixture
def cluster_client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        client.wait_for_workers(2)
        yield client


def test_two_worker_processes_give_the_unsplit_bytes(executable, unsplit, cluster_client):
    pids = cluster_client.run(os.getpid)
    assert len(set(pids.values()) - {os.getpid()}) == 2
    with distributed.get_task_stream(cluster_client):
        result = fragtraj.field(DESCRIPTION, client=cluster_client, shards=7, executable=executable)
        # The scheduler records finished tasks on its own time: wait until
        # all seven shards are in its task stream. The whole stream (the
        # cluster is this test's own): its times are the workers' clocks
        # corrected by an estimate, so a search by start time can miss some.
        deadline = time.monotonic() + 60
        while True:
            shards = [t for t in cluster_client.get_task_stream()
                      if "fragtraj-field" in str(t["key"])]
            if len(shards) >= 7 or time.monotonic() > deadline:
                break
            time.sleep(0.1)
    assert (result.summary_json, result.rings_csv) == unsplit
    assert result.summary["counts"]["flown"] == 401
    # Every shard ran as a task on one of the cluster's workers.
    assert len(shards) == 7
    assert {t["worker"] for t in shards} <= set(pids)


def test_without_a_client_shards_run_here_with_the_same_bytes(executable, unsplit, summary_lines,
                                                             tmp_path):
    alone = fragtraj.field(DESCRIPTION, executable=executable)
    assert (alone.summary_json, alone.summary_text) == (unsplit[0], summary_lines)
    result = fragtraj.field(DESCRIPTION, shards=3, executable=executable)
    assert result.summary_text == summary_lines
    result.write(tmp_path / "out")
    assert (tmp_path / "out" / "summary.json").read_text() == unsplit[0]
    assert (tmp_path / "out" / "rings.csv").read_text() == unsplit[1]
    rings = result.rings()
    assert list(rings.columns[:3]) == ["inner", "outer", "sector"]
    assert int(rings["flown"].sum()) + result.summary["counts"]["beyond_rings"] == 401


def test_the_summary_in_us_units_and_the_files_in_si(executable, unsplit, summary_lines):
    for shards in (None, 2):
        result = fragtraj.field(DESCRIPTION, shards=shards, executable=executable, units="us")
        assert (result.summary_json, result.rings_csv) == unsplit
        hfd = result.summary["hfd"]["distance"]
        assert f"HFD {fragtraj.units.length(hfd, 'us')}, 95 % interval " in result.summary_text
        assert len(result.summary_text.splitlines()) == len(summary_lines.splitlines())
    with pytest.raises(fragtraj.FieldError, match="units must be 'si' or 'us'"):
        fragtraj.field(DESCRIPTION, executable=executable, units="feet")


def test_the_fields_warnings_come_as_runtime_warnings(executable, unsplit, summary_lines):
    # None reached the warnings module, though the guide said they came as RuntimeWarning.
    said = json.loads(unsplit[0])["warnings"]
    assert said and all(f"warning: {w}\n" in summary_lines for w in said)
    for shards in (None, 2):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            fragtraj.field(DESCRIPTION, shards=shards, executable=executable)
        assert [(w.category, str(w.message)) for w in caught] == [(RuntimeWarning, w) for w in said]
        assert {w.filename for w in caught} == {__file__}  # the caller's line, not the package's


def test_shell_route_with_a_local_cluster(executable, unsplit, summary_lines, tmp_path):
    path = tmp_path / "field.json"
    path.write_text(json.dumps(DESCRIPTION, indent=2))
    env = {**os.environ, "FRAGTRAJ_EXECUTABLE": executable}
    for quiet in ([], ["--quiet"]):
        done = subprocess.run([sys.executable, "-m", "fragtraj", "field", str(path), *quiet,
                               "--local-cluster", "2", "--shards", "5", "--out", str(tmp_path / "out")],
                              capture_output=True, text=True, env=env, timeout=600)
        assert done.returncode == 0, done.stderr
        # Dask may say something of its own first (a dashboard port taken, say).
        assert done.stderr.endswith(summary_lines) != bool(quiet), done.stderr
        assert "HFD" not in done.stderr or not quiet
        assert (tmp_path / "out" / "summary.json").read_text() == unsplit[0]
        assert (tmp_path / "out" / "rings.csv").read_text() == unsplit[1]


def test_shell_route_shows_progress_on_a_terminal(executable, unsplit, tmp_path):
    import pty
    import threading

    path = tmp_path / "field.json"
    path.write_text(json.dumps(DESCRIPTION))
    terminal, stderr = pty.openpty()
    shown = []

    def read():  # all the terminal shows, until the program has closed it
        while True:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:  # the other side is closed
                return
            if not chunk:
                return
            shown.append(chunk)

    reader = threading.Thread(target=read)
    reader.start()
    try:
        done = subprocess.run([sys.executable, "-m", "fragtraj", "field", str(path),
                               "--local-cluster", "1", "--shards", "4", "--out", str(tmp_path)],
                              stderr=stderr, stdout=subprocess.PIPE, timeout=600,
                              env={**os.environ, "FRAGTRAJ_EXECUTABLE": executable})
    finally:
        os.close(stderr)
        reader.join(timeout=60)
        os.close(terminal)
    assert done.returncode == 0
    line = b"".join(shown).decode(errors="replace")
    assert "401/401" in line and "fragment/s" in line
    assert (tmp_path / "summary.json").read_text() == unsplit[0]


def test_progress_counts_the_fragments_and_keeps_the_bytes(executable, unsplit, capsys):
    result = fragtraj.field(DESCRIPTION, shards=3, executable=executable, progress=True)
    assert (result.summary_json, result.rings_csv) == unsplit
    bar = capsys.readouterr().err
    assert "401/401" in bar and "fragment/s" in bar


def test_workers_of_another_version_are_named_before_any_shard_runs(executable, monkeypatch):
    with distributed.LocalCluster(n_workers=2, processes=False, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        client.wait_for_workers(2)
        monkeypatch.setattr(fragtraj, "__version__", "0.9")  # what the workers import
        with pytest.raises(fragtraj.FieldError) as raised:
            fragtraj.field(DESCRIPTION, client=client, executable=executable)
        workers = ", ".join(sorted(client.scheduler_info()["workers"]))
    assert str(raised.value) == (f"2 of 2 workers ({workers}): fragtraj 0.9, not "
                                 f"{fragtraj._build_info.fragtraj_version} as here: install the "
                                 "same wheel on every worker")


def test_a_bad_description_is_one_line_naming_its_key(executable):
    bad = {**DESCRIPTION, "azimuth": {"uniform": {"from": 10, "to": 10}}}
    with pytest.raises(fragtraj.FieldError, match=r"azimuth\.uniform: empty sector"):
        fragtraj.field(bad, shards=2, executable=executable)
    with pytest.raises(fragtraj.FieldError, match="shards must be"):
        fragtraj.field(DESCRIPTION, shards=0, executable=executable)


def test_a_file_of_places_is_read_beside_the_description_and_sent_to_the_shards(executable, tmp_path,
                                                                              monkeypatch):
    (tmp_path / "layers").mkdir()
    (tmp_path / "layers" / "places.geojson").write_text(json.dumps({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"name": "farm", "people": 3},
         "geometry": {"type": "Point", "coordinates": [13.6, 52.1003]}}]}))
    described = {**DESCRIPTION, "site": {"latitude": 52.1, "longitude": 13.6},
                 "exposures": "layers/places.geojson"}
    path = tmp_path / "field.json"
    path.write_text(json.dumps(described))
    by_path = fragtraj.field(str(path), shards=2, executable=executable)
    assert [(p["name"], p["people"]) for p in by_path.summary["exposures"]] == [("farm", 3)]
    monkeypatch.chdir(tmp_path)  # a dict's file is found from the current folder
    assert fragtraj.field(described, executable=executable).rings_csv == by_path.rings_csv
    for name in ("../places.geojson", "/etc/hostname"):
        with pytest.raises(fragtraj.FieldError, match="must name a file in the description's folder or below it"):
            fragtraj.field({**described, "exposures": name}, executable=executable)


def test_a_file_of_measured_fragments_is_flown_as_the_program_reads_it(executable, tmp_path, monkeypatch):
    (tmp_path / "data").mkdir()
    (tmp_path / "data" / "arena.csv").write_text(
        "mass,speed,elevation,azimuth,weight,note\n0.05,900,8,10,4,kept\n\n0.08, +850 ,15,,2,\n0.12,700,30,200,3,\n")
    described = {"seed": 3, "entries": {"launch_y": "1"}, "rings": {"width": 100, "to": 3000},
                 "fragments": "data/arena.csv"}
    path = tmp_path / "field.json"
    path.write_text(json.dumps(described))
    done = subprocess.run([executable, "field", str(path), "--quiet", "--out", str(tmp_path)],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    by_program = (tmp_path / "summary.json").read_text()
    by_shards = fragtraj.field(str(path), shards=2, executable=executable)
    assert by_shards.summary_json == by_program
    assert by_shards.summary["fragments_real"] == 9
    monkeypatch.chdir(tmp_path)  # a dict's file is found from the current folder
    assert fragtraj.field(described, executable=executable).summary_json == by_program
    (tmp_path / "bad.csv").write_text("mass,speed,elevation\n0.05,900,8\n0.05,fast,8\n")
    with pytest.raises(fragtraj.FieldError, match=r"fragments: bad\.csv line 3: speed: \"fast\" is not a number"):
        fragtraj.field({**described, "fragments": "bad.csv"}, executable=executable)
    with pytest.raises(fragtraj.FieldError, match="must name a file in the description's folder or below it"):
        fragtraj.field({**described, "fragments": "../arena.csv"}, executable=executable)


def test_the_package_and_the_program_refuse_a_cell_in_the_same_words(executable, tmp_path, monkeypatch):
    # The package quoted a refused cell as Python does ('7"60'), the program as its messages do.
    monkeypatch.chdir(tmp_path)
    described = {"seed": 3, "entries": {"launch_y": "1"}, "rings": {"width": 100, "to": 3000},
                 "fragments": "bad.csv"}
    (tmp_path / "field.json").write_text(json.dumps(described))
    for cell, shown in (("fast", '"fast"'), ('7""60', r'"7\x2260"'), ("7\x1b60", r'"7\x1B60"'),
                        ("9\u00b0", r'"9\xC2\xB0"')):
        (tmp_path / "bad.csv").write_text(f'mass,speed,elevation\n0.05,"{cell}",8\n', encoding="utf-8")
        line = f"fragments: bad.csv line 2: speed: {shown} is not a number"
        _assert_both_refuse(executable, described, line)
    # A row cut short (it would fly with a weight of 1) is refused alike.
    (tmp_path / "bad.csv").write_text("mass,speed,elevation,weight\n0.05,900,8\n", encoding="utf-8")
    _assert_both_refuse(executable, described, "fragments: bad.csv line 2: 3 cells, where the header has 4")


def _assert_both_refuse(executable, described, line):
    """fragtraj.field and fragtraj field refuse DESCRIBED (field.json in the
    current folder) with the one line LINE."""
    with pytest.raises(fragtraj.FieldError) as refused:
        fragtraj.field(described, executable=executable)
    assert str(refused.value) == line
    done = subprocess.run([executable, "field", "field.json", "--quiet", "--out", "out"],
                          capture_output=True, text=True)
    assert done.stderr == f"fragtraj field: field.json: {line}\n"


def test_flight_overrides_the_descriptions_own(executable, unsplit, tmp_path):
    # Said or not, the accurate flight flies the same fragments to the same rings.
    told = fragtraj.field({**DESCRIPTION, "flight": "calculator"}, flight="accurate", shards=2,
                          executable=executable)
    assert (told.flight, told.rings_csv) == ("accurate", unsplit[1])
    assert told.summary["description"]["flight"] == "accurate"
    path = tmp_path / "field.json"
    path.write_text(json.dumps({**DESCRIPTION, "flight": "calculator"}))
    subprocess.run([executable, "field", str(path), "--quiet", "--out", str(tmp_path)], check=True)
    calculator = fragtraj.field(DESCRIPTION, flight="calculator", executable=executable)
    assert calculator.flight == "calculator"
    assert calculator.rings_csv == (tmp_path / "rings.csv").read_text() != unsplit[1]
    assert repr(calculator).endswith("flown=401, flight=calculator)")
    for bad in ("exact", 1, "Accurate"):
        with pytest.raises(ValueError, match="flight must be 'accurate' or 'calculator'"):
            fragtraj.field(DESCRIPTION, flight=bad, executable=executable)


def test_write_replaces_the_pair_and_never_follows_a_planted_link(unsplit, tmp_path):
    victim = tmp_path / "victim"
    victim.write_text("victim\n")
    out = tmp_path / "out"
    out.mkdir()
    for name in ("summary.json", "rings.csv", "summary.json.partial-write"):
        (out / name).symlink_to(victim)
    fragtraj.FieldResult(*unsplit).write(out)
    assert victim.read_text() == "victim\n"
    assert not (out / "summary.json").is_symlink() and not (out / "rings.csv").is_symlink()
    assert ((out / "summary.json").read_text(), (out / "rings.csv").read_text()) == unsplit
    assert sorted(os.listdir(out)) == ["rings.csv", "summary.json", "summary.json.partial-write"]


@pytest.fixture
def full_disk(tmp_path):
    """A 64 KiB tmpfs holding a previous pair and filled to the last byte."""
    if os.geteuid() != 0:
        pytest.skip("mounting a small tmpfs needs root")
    disk = tmp_path / "disk"
    disk.mkdir()
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(disk)],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        pytest.skip(f"no tmpfs could be mounted: {mounted.stderr.strip()}")
    try:
        (disk / "summary.json").write_text("previous summary\n")
        (disk / "rings.csv").write_text("previous rings\n")
        fd = os.open(disk / "filler", os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fd, b"x" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(fd)
        yield disk
    finally:
        subprocess.run(["umount", str(disk)], check=False)


def test_write_on_a_full_disk_names_the_file_and_keeps_the_previous_pair(unsplit, full_disk):
    with pytest.raises(OSError) as raised:
        fragtraj.FieldResult(*unsplit).write(full_disk)
    assert raised.value.strerror == os.strerror(28)
    assert raised.value.filename == str(full_disk / "rings.csv")
    assert sorted(os.listdir(full_disk)) == ["filler", "rings.csv", "summary.json"]
    assert (full_disk / "summary.json").read_text() == "previous summary\n"
    assert (full_disk / "rings.csv").read_text() == "previous rings\n"


@pytest.mark.parametrize("address", ["nonsense", "inproc://x", "tcp://[::1"])
def test_an_address_that_is_no_schedulers_is_one_line(tmp_path, address):
    path = tmp_path / "field.json"
    path.write_text(json.dumps(DESCRIPTION))
    done = subprocess.run([sys.executable, "-m", "fragtraj", "field", str(path), "--scheduler",
                           address, "--out", str(tmp_path)], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 2
    assert done.stderr.startswith(f'python3 -m fragtraj field: --scheduler "{address}": not a '
                                  "scheduler's address") and done.stderr.count("\n") == 1, done.stderr

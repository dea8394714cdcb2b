"""The report's inputs: a few hundred folders made from real field runs by
tampering with one member, column or feature each (removed, retyped, NaN,
huge, tiny, negative, cut short, in UTF-16) and the extremes the field itself
accepts all end in a report or in one line naming the file (and the member),
status 2, never a traceback; a field with nothing placed is a report that
says so; the readers refuse /dev/zero's kind of file at its first byte."""

import codecs
import json
import os
import shutil
import stat
import subprocess
import sys

import pytest

from conftest import FIELD_DESCRIPTION
from fragtraj import FieldError, field
from fragtraj.report_command import write_report

SMALL = {**FIELD_DESCRIPTION, "fragments_flown": 150, "rings": {"width": 20, "to": 400},
         "sectors": 2}
CRITERIA = [{"name": "personnel", "energy": 79, "area": 55.7},
            {"name": "public", "energy": 20, "area": 18.6}]
FILES = ("summary.json", "rings.csv", "rings.geojson")
ZONES = [{"name": "side", "elevation": [-5, 20], "fragments_real": 2500},
         {"elevation": [20, 60], "fragments_real": 500, "fragments_flown": 50}]


def _fly(executable, folder, description):
    folder.mkdir()
    (folder / "field.json").write_text(json.dumps(description))
    done = subprocess.run([executable, "field", "field.json", "--quiet"], cwd=folder,
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    (folder / "field.json").unlink()
    return folder


@pytest.fixture(scope="module")
def runs(executable, tmp_path_factory):
    """Two real runs: two criteria over two zones; one criterion at a site (a map beside it)."""
    root = tmp_path_factory.mktemp("runs")
    zoned = {key: value for key, value in SMALL.items() if key not in ("elevation", "fragments_real")}
    return {"criteria": _fly(executable, root / "criteria", {**zoned, "hazards": CRITERIA, "zones": ZONES}),
            "site": _fly(executable, root / "site",
                         {**SMALL, "site": {"latitude": 52.5, "longitude": 13.25}})}


# --- the tampering ------------------------------------------------------------------

TAMPERED_VALUES = {"retyped": "x", "NaN": float("nan"), "huge": 1e308, "tiny": 5e-324,
                   "negative": -1, "null": None}


# What of the description the report reads beyond its table of assumptions.
DESCRIPTION_READ = ("title", "note", "site", "hazards")


def _member_paths(value, path=(), depth=0):
    """Every member's path; of a list only its first item's (the others are
    alike), and of the description what the report reads."""
    if any(isinstance(key, int) and key > 0 for key in path) or \
            path[:1] == ("description",) and path[1:2] not in ((), *((k,) for k in DESCRIPTION_READ)) \
            or any(key in ("risk_rings", "exposures") for key in path[:-1]):
        return  # a risk ring or a place is shown as a table's row, as the others'

    if path:
        yield path
    limit = 3 if path[:1] == ("description",) else 9
    if depth >= limit:
        return
    items = value.items() if isinstance(value, dict) else \
        enumerate(value) if isinstance(value, list) else ()
    for key, item in items:
        yield from _member_paths(item, (*path, key), depth + 1)


def _changed(document, path, how):
    document = json.loads(json.dumps(document))
    parent = document
    for key in path[:-1]:
        parent = parent[key]
    if how == "removed":
        del parent[path[-1]]
    else:
        parent[path[-1]] = TAMPERED_VALUES[how]
    return document


def _hows(document, path):
    """The ways to tamper with the member at PATH: numbers in every way."""
    value = document
    for key in path:
        value = value[key]
    number = isinstance(value, (int, float)) and not isinstance(value, bool)
    return ("removed", *(how for how in TAMPERED_VALUES
                         if number or how == "retyped" or how == "null" and value is not None))


def _summary_tamperings(folder):
    summary = json.loads((folder / "summary.json").read_text())
    for path in _member_paths(summary):
        for how in _hows(summary, path):
            text = json.dumps(_changed(summary, path, how))
            yield f"summary {'/'.join(map(str, path))} {how}", {"summary.json": text}


def _rings_tamperings(folder):
    text = (folder / "rings.csv").read_text()
    lines = text.splitlines(keepends=True)
    header = lines[0].rstrip("\n").split(",")
    middle = len(lines) // 2
    for column, name in enumerate(header):
        kept = [",".join(f for i, f in enumerate(line.rstrip("\n").split(",")) if i != column)
                + "\n" for line in lines]
        yield f"rings column {name} removed", {"rings.csv": "".join(kept)}
        for cell in ("x", "nan", "-1", "1e400", "", "1e308", "5e-324"):
            fields = lines[middle].rstrip("\n").split(",")
            fields[column] = cell
            changed = lines[:middle] + [",".join(fields) + "\n"] + lines[middle + 1:]
            yield f"rings {name} = {cell!r}", {"rings.csv": "".join(changed)}
    yield "rings row cut short", {"rings.csv": "".join(lines[:middle] + [lines[middle][:9] + "\n"])}
    yield "rings row too long", {"rings.csv": "".join(lines[:-1] + [lines[-1].rstrip() + ",9\n"])}
    yield "rings header only", {"rings.csv": lines[0]}
    yield "rings empty", {"rings.csv": ""}
    yield "rings quote left open", {"rings.csv": text + '"0,1\n'}
    yield "rings lines ending in CR", {"rings.csv": text.replace("\n", "\r")}
    yield "rings in UTF-16", {"rings.csv": codecs.BOM_UTF16_LE + text.encode("utf-16-le")}
    yield "rings with a NUL", {"rings.csv": text[:200] + "\0" + text[200:]}
    yield "rings of another run", {"rings.csv": "".join(lines[:1] + lines[1:][::-1])}


def _map_tamperings(folder):
    collection = json.loads((folder / "rings.geojson").read_text())
    kinds = [f["properties"]["kind"] for f in collection["features"]]
    picked = {kind: kinds.index(kind) for kind in ("site", "hfd", "cell")}  # the others alike
    paths = [("type",), ("features",)]
    for kind, k in picked.items():
        feature = ("features", k)
        paths += [feature, (*feature, "properties"), (*feature, "properties", "kind"),
                  (*feature, "geometry"), (*feature, "geometry", "type"),
                  (*feature, "geometry", "coordinates")]
        paths += [(*feature, "properties", name) for name in collection["features"][k]["properties"]]
        coordinates = collection["features"][k]["geometry"]["coordinates"]
        position = (*feature, "geometry", "coordinates")
        while isinstance(coordinates, list) and isinstance(coordinates[0], list):
            coordinates, position = coordinates[0], (*position, 0)
        paths.append((*position, 0))
    for path in paths:
        for how in _hows(collection, path):
            text = json.dumps(_changed(collection, path, how))
            yield f"map {'/'.join(map(str, path))} {how}", {"rings.geojson": text}


def _tampered_folders(runs, root):
    for run, tamperings in (("criteria", _summary_tamperings), ("criteria", _rings_tamperings),
                            ("site", _map_tamperings)):
        for number, (what, files) in enumerate(tamperings(runs[run])):
            folder = root / f"{run}-{number}"
            shutil.copytree(runs[run], folder)
            for name, content in files.items():
                mode = "wb" if isinstance(content, bytes) else "w"
                with open(folder / name, mode, **({} if mode == "wb" else {"newline": ""})) as f:
                    f.write(content)
            yield what, folder


def _outcome(folder, output):
    """None for a report written; else the one line it was refused with."""
    try:
        write_report(str(folder), str(output), "html")
    except ValueError as error:
        return str(error)
    with open(output, "rb") as f:
        assert f.read(15) == b"<!DOCTYPE html>"
    return None


def test_tampered_folders_are_reported_or_refused_in_one_line_naming_the_file(runs, tmp_path):
    failures, refused, written = [], 0, 0
    for what, folder in _tampered_folders(runs, tmp_path):
        files = [str(folder / name) for name in FILES]
        try:
            message = _outcome(folder, tmp_path / "report.html")
        except Exception as error:  # noqa: BLE001 (any other is what this test is for)
            failures.append(f"{what}: {type(error).__name__}: {error}")
            continue
        finally:
            shutil.rmtree(folder)
        if message is None:
            written += 1
        elif "\n" in message or not message.startswith(tuple(files)):
            failures.append(f"{what}: {message!r}")
        else:
            refused += 1
    assert not failures, f"{len(failures)} failures:\n" + "\n".join(failures)
    assert refused > 200 and written > 0  # the tampering reached both ends


@pytest.mark.parametrize("what, change, message", [
    ("a count as a text", ("counts", "flown", "300"),
     "summary.json: counts/flown: expected a whole number from 0 to 9223372036854775807, not \"300\""),
    ("a NaN seed", ("seed", float("nan")), "summary.json: seed: expected a number, not nan"),
    ("no hfd", ("hfd", None), "summary.json: hfd: missing"),
    # The places and risk rings were read unchecked: a null place stopped the report with
    # an AttributeError.
    ("a place that is no object", ("exposures", [None]),
     "summary.json: exposures/0: expected an object, not null"),
    ("a risk ring's chance as a text", ("risk_rings", {"levels": [{"p_struck": "1 %", "distance": 5}]}),
     "summary.json: risk_rings/levels/0/p_struck: expected a number, not \"1 %\""),
])
def test_the_command_refuses_in_one_line_with_status_2(executable, runs, tmp_path, what, change,
                                                      message):
    folder = tmp_path / "run"
    shutil.copytree(runs["site"], folder)
    summary = json.loads((folder / "summary.json").read_text())
    *path, value = change
    parent = summary
    for key in path[:-1]:
        parent = parent[key]
    if value is None:
        del parent[path[-1]]
    else:
        parent[path[-1]] = value
    (folder / "summary.json").write_text(json.dumps(summary))
    for suffix in ("html", "pdf"):
        done = subprocess.run([executable, "report", str(folder), "-o", str(tmp_path / f"r.{suffix}")],
                              capture_output=True, text=True, timeout=120)
        assert done.returncode == 2
        assert done.stderr == f"fragtraj report: {folder}/{message}\n"
    assert sorted(os.listdir(tmp_path)) == ["run"]


# --- what the field itself accepts --------------------------------------------------------

@pytest.mark.parametrize("what, change", [
    ("an area of 5e-324 m²", {"hazard": {"energy": 79, "area": 5e-324}}),
    ("an area of 1e-300 m²", {"hazard": {"energy": 79, "area": 1e-300}}),
    ("an energy and area of 1e308", {"hazard": {"energy": 1e308, "area": 1e308}}),
    ("a name of 131 073 characters", {"hazards": [{"name": "n" * 131073, "energy": 79,
                                                   "area": 55.7}]}),
    ("nothing placed", {"speed": {"fixed": 0.001}, "flight": "calculator"}),
])
def test_what_the_field_accepted_is_reported_or_refused_in_one_line(executable, tmp_path, what,
                                                                   change):
    folder = tmp_path / "run"
    folder.mkdir()
    (folder / "field.json").write_text(json.dumps({**SMALL, **change}))
    flown = subprocess.run([executable, "field", "field.json", "--quiet"], cwd=folder,
                           capture_output=True, text=True)
    if flown.returncode != 0:
        pytest.skip(f"the field refuses it now: {flown.stderr.strip()}")
    for suffix in ("html", "pdf"):
        done = subprocess.run([executable, "report", str(folder), "-o", str(tmp_path / f"r.{suffix}")],
                              capture_output=True, text=True, timeout=300)
        assert done.returncode in (0, 2), done.stderr
        if done.returncode == 2:
            assert done.stderr.count("\n") == 1 and done.stderr.startswith(
                f"fragtraj report: {folder}/summary.json: "), done.stderr
        else:
            assert done.stderr == ""


def test_a_field_with_nothing_placed_is_a_report_that_says_so(executable, tmp_path):
    folder = _fly(executable, tmp_path / "run", {**SMALL, "speed": {"fixed": 0.001},
                                                 "flight": "calculator"})
    write_report(str(folder), str(tmp_path / "r.html"))
    page = (tmp_path / "r.html").read_text()
    assert "No fragment was placed" in page and "<svg" not in page
    assert "Counts" in page and "Warnings" in page


def test_two_runs_files_are_not_drawn_as_one(executable, runs, tmp_path):
    from fragtraj import plot
    other = _fly(executable, tmp_path / "other", {**SMALL, "fragments_flown": 120,
                                                   "hazards": CRITERIA})
    with pytest.raises(plot.PlotInputError, match="^.*rings.csv: not of the run of .*summary.json "):
        plot.field_map(str(runs["criteria"] / "summary.json"), str(other / "rings.csv"))
    mixed = tmp_path / "mixed"
    shutil.copytree(runs["criteria"], mixed)
    shutil.copy(other / "rings.csv", mixed / "rings.csv")
    with pytest.raises(ValueError, match=f"^{mixed}/rings.csv: not of the run of "):
        write_report(str(mixed), str(tmp_path / "r.html"))


# --- readers of things that never end ---------------------------------------------------------

@pytest.fixture
def endless(tmp_path):
    """A character device that reads as endless zero bytes, made here (root only)."""
    if os.geteuid() != 0:
        pytest.skip("making a device node needs root")
    path = tmp_path / "zero"
    os.mknod(path, 0o444 | stat.S_IFCHR, os.makedev(1, 5))
    return str(path)


def test_endless_inputs_are_refused_at_their_first_byte(endless, tmp_path):
    from fragtraj import plot
    with pytest.raises(FieldError, match=f"^{endless}: not a field description .it is no JSON object.$"):
        field(endless)
    with pytest.raises(plot.PlotInputError, match="it is no JSON object"):
        plot.rings_map(endless)
    with pytest.raises(plot.PlotInputError, match="it is no JSON object"):
        plot.field_map(endless, endless)
    for arguments in (["field", endless, "--local-cluster", "1"],
                      ["plot", "rings_map", "--map", endless, "-o", str(tmp_path / "m.png")],
                      ["plot", "field_map", "--summary", endless, "--rings", endless,
                       "-o", str(tmp_path / "m.png")]):
        done = subprocess.run([sys.executable, "-m", "fragtraj", *arguments], capture_output=True,
                              text=True, timeout=300)
        assert done.returncode == 2 and done.stderr.count("\n") == 1, done.stderr
        assert "it is no JSON object" in done.stderr


def test_control_characters_of_a_title_never_reach_the_page(runs, tmp_path):
    folder = tmp_path / "run"
    shutil.copytree(runs["site"], folder)
    summary = json.loads((folder / "summary.json").read_text())
    summary["description"]["title"] = "bay\x004\x1b[2J\x9b"
    (folder / "summary.json").write_text(json.dumps(summary))
    write_report(str(folder), str(tmp_path / "r.html"))
    page = (tmp_path / "r.html").read_text()
    assert "<h1>bay\ufffd4\ufffd[2J\ufffd</h1>" in page
    assert not any(c in page for c in "\x00\x1b\x9b")

"""fragtraj.run: the same run as the calculator's, its entries converted as
the form converts them, and the errors that name what is wrong."""

import json
import math
import re
import subprocess
import warnings

import numpy as np
import pytest

import fragtraj
from conftest import CASES, case, pipe_run

ENTRY_ORDER = fragtraj.ENTRY_NAMES


def typed_keys(values, answers, after_entry):
    texts = [values[name] for name in ENTRY_ORDER]
    keys = "".join(text + "\n" for text in texts[:after_entry])
    keys += answers
    return keys + "".join(text + "\n" for text in texts[after_entry:])


@pytest.mark.parametrize("on_fault", ["continue", "stop"])
@pytest.mark.parametrize("name", list(CASES))
def test_result_is_the_calculator_screen(executable, name, on_fault):
    values, fault_phase = CASES[name]
    result = fragtraj.run(**values, on_fault=on_fault)
    answer = "y" if on_fault == "continue" else "n"
    answers = answer * result.fault_count
    output = pipe_run(executable, typed_keys(values, answers, fault_phase or 14))
    boxes, screen = output.split("--- screen ---\n", 1)

    shown = [(int(block.split("#", 1)[1].split("]", 1)[0]),
              int(block.split("Line: ", 1)[1].split(" ", 1)[0]))
             for block in boxes.split("\n[")[0:] if "Line: " in block]
    # Every box is counted; the first ones are kept.
    assert len(shown) == result.fault_count
    assert shown[:len(result.faults)] == [(code, statement) for code, statement, _ in result.faults]

    rows = screen.split("\n")
    if result.status == "stopped":
        assert result.report == [] and result.range is None
        assert "RESULTS:" not in screen
        return
    assert len(result.report) == 9
    for report_row, screen_row in zip(result.report, rows[10:19]):
        text = screen_row[24:]
        assert text.startswith(report_row), (report_row, screen_row)
        assert text[len(report_row):].strip(" \u2551") == ""


def test_values_are_what_the_report_rounds():
    r = fragtraj.run(**case())
    assert (r.status, r.steps, r.faults) == ("landed", 626, [])
    assert r.range == np.float32("625.27") and type(r.range) is np.float32
    assert r.time_of_flight == np.float32("17.59")
    assert r.departure_angle == 45 and r.terminal_speed == 44
    assert (r.vertex_x, r.vertex_y) == (np.float32("464"), np.float32("381.63"))
    assert type(r.deflection) is float and r.deflection == 0.0
    assert r.report[0] == "Horizontal Range [m]     =  625.27"
    assert r.as_dict()["range"] == r.range and list(r.as_dict())[10:14] == [
        "steps", "status", "faults", "fault_count"]
    # Its last step ends under the ground: the time is that step's, not the landing's.
    assert (r.check, r.warnings) == ("unconverged", "")
    assert r.check_notes == ("time of flight 17.59 s, 0.22 s after its path meets the ground: "
                             "the last step ends 9.7 m under it")


def test_non_finite_results_are_nan_not_an_error():
    r = fragtraj.run(**case(angle="90"))
    assert r.status == "ended"
    assert math.isnan(r.range) and math.isnan(r.deflection)
    assert r.report[0] == "Horizontal Range [m]     =  NAN"


def test_stop_answers_the_first_fault_no():
    r = fragtraj.run(**case(mass="-.01"), on_fault="stop")
    assert (r.status, r.faults, r.report, r.range) == ("stopped", [(5, 124, 0)], [], None)
    assert "stopped" in repr(r)


@pytest.mark.parametrize("given, stored", [
    ("45", np.float32(45)),
    ("&H2D", np.float32(45)),
    ("&o55", np.float32(45)),
    ('"45"', np.float32(45)),
    ("-3E2", np.float32(-300)),
    (".1", np.float32("0.1")),
    ("", np.float32(0)),
    (0.1, np.float32(0.1)),
    (np.float32(0.1), np.float32(0.1)),
    (np.float64(2.5), np.float32(2.5)),
    (45, np.float32(45)),
    (np.int16(-7), np.float32(-7)),
    (16777217, np.float32(16777216)),        # one rounding from the integer, ties to even
    # Beyond 64 bits through the nearest double, which here lies on a tie
    # between two singles: the documented double rounding.
    (2**64 + 2**40 + 1, np.float32(2.0**64)),
    (float("inf"), np.float32("inf")),
    (np.array(0.1), np.float32(0.1)),        # a 0-d array is the number it holds
    (np.array(45, dtype=np.int8), np.float32(45)),
])
def test_entries_are_stored_as_the_form_stores_them(given, stored):
    r = fragtraj.run(**case(launch_y=given))
    assert r.entries["launch_y"].tobytes() == stored.tobytes()


@pytest.mark.parametrize("changes, error, words", [
    ({"mass": "10g"}, ValueError, ["mass", "'10g'"]),
    ({"angle": "1,5"}, ValueError, ["angle", "'1,5'"]),
    ({"speed": "+3"}, ValueError, ["speed", "'+3'"]),
    ({"step": "\x1b[2J"}, ValueError, ["step", "'\\x1b[2J'"]),
    ({"angle": [45]}, TypeError, ["angle", "list"]),
    ({"speed": b"800"}, TypeError, ["speed", "bytes"]),
    ({"humidity": True}, TypeError, ["humidity", "bool"]),
    ({"humidity": np.bool_(True)}, TypeError, ["humidity", "bool"]),
    ({"pressure": None}, TypeError, ["pressure", "NoneType"]),
    ({"speed": 10**400}, ValueError, ["speed", "too large"]),
    ({"angel": "45"}, TypeError, ["angel"]),
    ({"mass": np.ma.masked_array(0.01, mask=True)}, TypeError, ["mass", "masked"]),
    ({"mass": np.ma.masked_array(0.01, mask=False)}, TypeError, ["mass", "masked"]),
])
def test_a_bad_entry_is_named(changes, error, words):
    with pytest.raises(error) as raised:
        fragtraj.run(**case(**changes))
    for word in words:
        assert word in str(raised.value)


def test_a_missing_entry_is_named():
    values = case()
    del values["cross_wind"]
    with pytest.raises(TypeError, match="cross_wind"):
        fragtraj.run(**values)


def test_an_unknown_fault_answer_is_refused():
    with pytest.raises(ValueError, match="on_fault"):
        fragtraj.run(**case(), on_fault="ignore")


def test_every_result_is_checked_and_warned_of():
    steep = fragtraj.run(**{**case(), "angle": 88, "step": 1})
    assert steep.check == "implausible"
    assert steep.check_notes == "terminal speed 3105 m/s above the energy bound 814 m/s"
    per_cent = fragtraj.run(**{**case(), "humidity": 80, "air_temperature": 30})
    assert per_cent.check == "implausible" and per_cent.fault_count > len(per_cent.faults) == 100
    assert per_cent.warnings == "humidity 80 above 1 (a fraction: 0.8 for 80 %)"


def test_entries_a_real_case_does_not_hold_warn_as_the_command_line_does(executable):
    # Humidity typed as 50 was warned of by fragtraj batch and silent in Python.
    odd = {**case(), "humidity": "50", "pressure": "1013"}
    said = subprocess.run([executable, "batch", "--quiet", "--case", " ".join(odd.values())],
                          capture_output=True, text=True).stderr.splitlines()
    prefix = "fragtraj batch: case 1: warning: "
    assert len(said) == 2 and all(line.startswith(prefix) for line in said)
    texts = [line[len(prefix):] for line in said]
    humidity = "humidity 50 above 1 (a fraction: 0.8 for 80 %)"
    assert texts[1] == humidity
    calls = [lambda: fragtraj.run(**odd), lambda: fragtraj.table(**odd, every=100),
             lambda: fragtraj.batch([case(), odd])]
    for call, named in zip(calls, ["", "", "case 2: "]):
        with pytest.warns(RuntimeWarning) as caught:
            call()
        assert [str(w.message) for w in caught] == [named + t for t in texts]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        fragtraj.run(**case())  # an ordinary case says nothing
    with pytest.warns(RuntimeWarning) as caught:
        fragtraj.batch({**case(), "humidity": ["50"] * 12})
    messages = [str(w.message) for w in caught]
    assert messages[:10] == [f"case {i}: {humidity}" for i in range(1, 11)]
    assert messages[10:] == ["2 more cases have warnings (their 'warnings' column)"]


def test_converge_sets_the_tolerance_of_the_check_in_every_function():
    c = case()
    runs = {
        "run": fragtraj.run(**c, converge=0.02),
        "table": fragtraj.table(**c, converge=0.02).result,
        "maxrange": fragtraj.maxrange(**c, converge=0.02).result,
        "solve": fragtraj.solve(range=600, for_="speed", **c, converge=0.02)[0].result,
    }
    for name, r in runs.items():
        assert r.check == "ok", name
        assert 0 <= r.range_difference < 0.001 and 0 < r.time_difference < 0.02, name
    columns = fragtraj.batch([c, {**c, "angle": 60, "step": 10}], converge=1e-6)
    assert list(columns["check"]) == ["unconverged", "unconverged"]
    # Without it, the default of 1 %.
    assert fragtraj.run(**c).check == "unconverged"
    for bad in (0, -1, float("nan")):
        with pytest.raises(ValueError, match="converge must be positive"):
            fragtraj.run(**c, converge=bad)


def test_a_drag_table_flies_as_the_programs_drag_file(executable, tmp_path):
    """drag= is --drag: the same bits in run, table and batch; refused in one line."""
    texts = dict(zip(fragtraj.ENTRY_NAMES, "0 1 10 1500 15 21 760 .5 1 .01 7800 0 0 .1".split()))
    rise = {"mach": [0, 0.8, 1.0, 1.2, 1.4], "factor": [1, 1, 2, 2, 1]}
    table_file = tmp_path / "rise.csv"
    table_file.write_text("mach,factor\n" + "".join(f"{m},{k}\n" for m, k in zip(*rise.values())))
    done = subprocess.run([executable, "batch", "--flight", "accurate", "--drag", str(table_file),
                           "--format", "jsonl", "--case", " ".join(texts.values())],
                          capture_output=True, text=True, check=True)
    expected = float(json.loads(done.stdout)["range"])
    assert fragtraj.run(**texts, flight="accurate", drag=rise).range == expected
    assert fragtraj.table(**texts, flight="accurate", drag=rise).result.range == expected
    assert fragtraj.batch([texts], flight="accurate", drag=rise)["range"][0] == expected
    assert fragtraj.run(**texts, flight="accurate").range > expected
    for drag, message in (({"mach": [0], "factor": [1]}, "drag: needs two points at least, has 1"),
                          ({"mach": [0, 1, 1], "factor": [1, 1, 1]}, r"drag: mach\[2\]: 1 repeated"),
                          ({"mach": [0, 1]}, "drag must be")):
        with pytest.raises(ValueError, match=message):
            fragtraj.run(**texts, flight="accurate", drag=drag)
    with pytest.raises(ValueError, match="drag is the accurate flight's"):
        fragtraj.run(**texts, drag=rise)


def _fnv1a64(text):
    digest = 0xcbf29ce484222325
    for byte in text.encode():
        digest = ((digest ^ byte) * 0x100000001b3) % 2**64
    return f"{digest:016x}"


def test_every_output_names_a_drag_table_by_its_points(executable, tmp_path):
    """A record names the --drag file as given; the record, Python's Result and
    columns, and a field's summary give the same digest for the same points,
    however a file writes them."""
    rise = {"mach": [0, 0.8, 1.2, 3], "factor": [1, 1.5, 2.25, 1.75]}
    digest = _fnv1a64("mach,factor\n0,1\n0.8,1.5\n1.2,2.25\n3,1.75\n")
    (tmp_path / "rise.csv").write_text("note,factor,mach\nslow,1.0,0\n,+1.50,0.80\n,2.25,1.2\n,1.75,3e0\n")
    texts = dict(zip(fragtraj.ENTRY_NAMES, "0 1 10 1500 15 21 760 .5 1 .01 7800 0 0 .1".split()))
    done = subprocess.run([executable, "batch", "--flight", "accurate", "--drag", "rise.csv", "--format", "jsonl",
                           "--case", " ".join(texts.values())], cwd=tmp_path, capture_output=True, text=True,
                          check=True)
    record = json.loads(done.stdout)
    assert (record["drag"], record["drag_digest"]) == ("rise.csv", digest)
    result = fragtraj.run(**texts, flight="accurate", drag=rise)
    assert (result.drag, result.drag_digest) == (None, digest)
    assert fragtraj.table(**texts, flight="accurate", drag=rise).result.drag_digest == digest
    assert fragtraj.batch([texts], flight="accurate", drag=rise)["drag_digest"][0] == digest
    assert fragtraj.run(**texts, flight="accurate").drag_digest is None
    by_file = fragtraj.run(**texts, flight="accurate", drag=tmp_path / "rise.csv")
    assert (by_file.drag, by_file.drag_digest) == (str(tmp_path / "rise.csv"), digest)
    assert by_file.range == result.range == record["range"]
    (tmp_path / "bad.csv").write_text("mach,factor\n0,1\n1,x\n")
    with pytest.raises(ValueError, match=re.escape(f'drag: {tmp_path}/bad.csv:3: factor "x" is not a number')):
        fragtraj.run(**texts, flight="accurate", drag=str(tmp_path / "bad.csv"))

    description = {"seed": 1, "rings": {"width": 10, "to": 1000}, "mass": {"fixed": 0.01},
                   "speed": {"fixed": 1000}, "elevation": {"fixed": 10},
                   "fragments_real": 10, "fragments_flown": 10, "drag": rise}
    (tmp_path / "field.json").write_text(json.dumps(description))
    done = subprocess.run([executable, "field", "field.json", "--out", "out"], cwd=tmp_path,
                          capture_output=True, text=True, check=True)
    assert f"drag by Mach number: 4 points from Mach 0 to 3, factors 1 to 2.25 (digest {digest})" in done.stderr
    summary = json.loads((tmp_path / "out" / "summary.json").read_text())
    assert summary["drag_digest"] == digest
    # A zone names the table it flies: its own, or the description's.
    description["zones"] = [{"elevation": [0, 20], "fragments_real": 5, "fragments_flown": 5},
                            {"elevation": [20, 40], "fragments_real": 5, "fragments_flown": 5,
                             "drag": {"mach": [0, 1], "factor": [1, 2]}}]
    for key in ("fragments_real", "fragments_flown", "elevation"):
        del description[key]
    (tmp_path / "zones.json").write_text(json.dumps(description))
    subprocess.run([executable, "field", "zones.json", "--quiet", "--out", "zones"], cwd=tmp_path, check=True)
    summary = json.loads((tmp_path / "zones" / "summary.json").read_text())
    assert [zone["drag_digest"] for zone in summary["zones"]] == [digest, _fnv1a64("mach,factor\n0,1\n1,2\n")]

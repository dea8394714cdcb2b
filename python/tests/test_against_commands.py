"""The module against the command line: for the same cases, fragtraj.run's
report equals `fragtraj batch --format jsonl`'s, and fragtraj.batch's columns
equal the CSV's values bit for bit, whatever the threads on either side."""

import csv
import io
import json
import subprocess
from fractions import Fraction

import numpy as np
import pytest

import fragtraj
from conftest import CASES

SINGLE_RESULTS = [name for name in fragtraj.RESULT_NAMES if name != "deflection"]


def nearest_single(text):
    """The single a decimal text stands for, rounded once (ties to even):
    going through the nearest double could round twice."""
    if text in ("inf", "-inf", "nan"):
        return np.float32(text)
    exact = Fraction(text)
    if exact == 0:
        return np.float32(-0.0 if text.startswith("-") else 0.0)
    guess = np.float32(float(exact))
    candidates = [np.nextafter(guess, np.float32(-np.inf)), guess,
                  np.nextafter(guess, np.float32(np.inf))]
    def distance(f):
        return abs(Fraction(float(f)) - exact)
    best = min(distance(f) for f in candidates)
    ties = [f for f in candidates if distance(f) == best]
    return min(ties, key=lambda f: int(f.view(np.uint32)) & 1)


# The records write every not-a-number as "nan": its sign and payload are not
# kept, so there only the kind can agree.
def same_single(value, text):
    if text == "nan":
        return bool(np.isnan(value))
    return np.float32(value).tobytes() == nearest_single(text).tobytes()


def same_double(value, text):
    if text == "nan":
        return bool(np.isnan(value))
    return np.float64(value).tobytes() == np.float64(float(text)).tobytes()


def single_column(texts):
    """A CSV column of singles; NaN where the record has none or "nan"."""
    return np.array([nearest_single(t) if t else np.nan for t in texts], dtype=np.float32)


def same_column(ours, theirs):
    """Bit for bit, except that any NaN matches any NaN."""
    both_nan = np.isnan(ours) & np.isnan(theirs)
    return (np.isnan(ours) == np.isnan(theirs)).all() and \
        ours[~both_nan].tobytes() == theirs[~both_nan].tobytes()


def command(executable, *args, stdin=None):
    result = subprocess.run([executable, *args], input=stdin, capture_output=True, text=True,
                            timeout=600)
    assert result.returncode in (0, 1), result.stderr
    return result.stdout


def case_line(values):
    return " ".join(values[name] for name in fragtraj.ENTRY_NAMES)


@pytest.mark.parametrize("on_fault", ["continue", "stop"])
@pytest.mark.parametrize("name", [n for n in CASES if n != "every entry empty"])
def test_run_is_the_jsonl_record(executable, name, on_fault):
    values, _ = CASES[name]
    # Numbers as their texts: json would read "-0" as the integer 0.
    record = json.loads(command(executable, "batch", "--format", "jsonl", "--on-fault",
                                on_fault, "--case", case_line(values)),
                        parse_int=str, parse_float=str)
    result = fragtraj.run(**values, on_fault=on_fault)
    assert result.report == record["report"]
    assert (result.steps, result.status) == (int(record["steps"]), record["status"])
    assert result.faults == [(int(f["code"]), int(f["statement"]), int(f["step"]))
                             for f in record["faults"]]
    for field in fragtraj.RESULT_NAMES:
        ours, theirs = getattr(result, field), record[field]
        if theirs is None:
            assert ours is None and result.status == "stopped"
        elif field == "deflection":
            assert same_double(ours, theirs), field
        else:
            assert same_single(ours, theirs), (field, ours, theirs)


def test_empty_entries_are_the_jsonl_record(executable):
    # "--case" needs fourteen texts; a JSON Lines case may leave them empty.
    values, _ = CASES["every entry empty"]
    record = json.loads(command(executable, "batch", "--format", "jsonl", "-",
                                stdin=json.dumps(values) + "\n"))
    assert fragtraj.run(**values).report == record["report"]


def ten_thousand_cases():
    """Cases as the texts of a case file: mostly coarse steps so that the
    test runs in seconds, some at 1 m; the last hundred slow, faulting or
    without results."""
    rng = np.random.default_rng(2024)
    count = 10_000
    texts = {name: [text] * count for name, text in fragtraj.example_case().items()}
    texts["angle"] = [f"{a:.2f}" for a in rng.uniform(-10, 70, count)]
    texts["speed"] = [f"{s:.1f}" for s in rng.uniform(10, 900, count)]
    texts["mass"] = list(rng.choice([".001", ".01", ".1", "&H1"], count))
    texts["launch_y"] = [f"{h:.3f}" for h in rng.uniform(-1, 50, count)]
    texts["range_wind"] = [f"{w:.1f}" for w in rng.uniform(-15, 15, count)]
    texts["cross_wind"] = [f"{w:.1f}" for w in rng.uniform(-15, 15, count)]
    texts["air_temperature"] = list(rng.choice(["15", "-40", "45"], count))
    texts["step"] = list(rng.choice(["10", "20", "1"], count, p=[0.6, 0.37, 0.03]))
    special = {"mass": "-.01", "air_temperature": "-300", "step": "0", "angle": "90"}
    for i in range(count - 100, count):
        name = list(special)[i % 4]
        texts[name][i] = special[name]
        texts["speed"][i] = f"{10 + i % 90}"
        if name != "step":
            texts["step"][i] = "20"
    return {"id": [f"c{i}" for i in range(count)], **texts}


def csv_text(columns):
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    names = list(columns)
    writer.writerow(names)
    writer.writerows(zip(*(columns[name] for name in names)))
    return out.getvalue()


def fault_text(faults):
    return ";".join(f"{code}:{statement}:{step}" for code, statement, step in faults)


def test_batch_is_the_command_lines_csv_bit_for_bit(executable, tmp_path):
    columns = ten_thousand_cases()
    path = tmp_path / "cases.csv"
    path.write_text(csv_text(columns))
    outputs = {threads: command(executable, "batch", "--quiet", "--threads", str(threads),
                                str(path)) for threads in (1, 8)}
    assert outputs[1] == outputs[8]
    records = list(csv.DictReader(io.StringIO(outputs[1])))
    assert len(records) == 10_000

    for threads in (1, 8):
        ours = fragtraj.batch(columns, threads=threads, on_fault="continue")
        assert list(ours["id"]) == [r["id"] for r in records]
        assert list(ours["status"]) == [r["status"] for r in records]
        assert list(ours["steps"]) == [int(r["steps"]) for r in records]
        assert [fault_text(f) for f in ours["faults"]] == [r["faults"] for r in records]
        for field in SINGLE_RESULTS:
            assert same_column(ours[field], single_column(r[field] for r in records)), field
        theirs = np.array([float(r["deflection"]) if r["deflection"] else np.nan
                           for r in records])
        assert same_column(ours["deflection"], theirs)
    statuses = set(ours["status"])
    assert {"landed", "ended"} <= statuses and any(len(f) for f in ours["faults"])


@pytest.mark.parametrize("name, on_fault, every", [
    ("winds and a raised launch", "continue", 1),
    ("standard", "continue", 37),
    ("negative mass (124)", "continue", 1000),
    ("above the atmosphere (197)", "stop", 1),
    ("a step too small to move x", "continue", 1),
])
def test_table_rows_are_the_command_lines_bit_for_bit(executable, name, on_fault, every):
    values, _ = CASES[name]
    records = list(csv.DictReader(io.StringIO(command(
        executable, "table", "--quiet", "--on-fault", on_fault, "--every", str(every),
        "--case", case_line(values)))))
    steps = [r for r in records if r["record"] == "step"]
    rows, result = fragtraj.table(**values, on_fault=on_fault, every=every)
    assert len(rows) == len(steps) > 0
    assert list(rows["step_number"]) == [int(r["step_number"]) for r in steps]
    assert list(rows["mark"]) == [r["mark"] for r in steps]
    for field in ("x", "y", "t", "u", "p", "path_speed", "ground_x"):
        assert same_column(rows[field], single_column(r[field] for r in steps)), field
    for field in ("path_angle", "cross_deflection"):
        theirs = np.array([float(r[field]) for r in steps])
        assert same_column(rows[field], theirs), field
    (record,) = [r for r in records if r["record"] == "result"]
    assert (result.status, result.steps) == (record["status"], int(record["steps"]))


def test_maxrange_its_curve_and_envelope_are_the_command_lines(executable, tmp_path):
    values = CASES["winds and a raised launch"][0]
    curve_file, envelope_file = tmp_path / "curve.csv", tmp_path / "envelope.csv"
    (record,) = csv.DictReader(io.StringIO(command(
        executable, "maxrange", "--quiet", "--case", case_line(values),
        "--curve", str(curve_file), "--envelope", str(envelope_file))))
    ours = fragtraj.maxrange(**values, envelope=True)
    assert same_single(ours.best_angle, record["best_angle"])
    assert same_single(ours.max_range, record["max_range"])
    assert ours.runs == int(record["runs"]) and ours.result.status == record["status"]
    for field in SINGLE_RESULTS:
        assert same_single(getattr(ours.result, field), record[field]), field
    with open(curve_file, newline="") as f:
        curve = list(csv.DictReader(f))
    for field in ("angle", "range", "time_of_flight", "terminal_speed", "impact_energy"):
        assert same_column(ours.curve[field], single_column(r[field] for r in curve)), field
    assert list(ours.curve["fault_count"]) == [int(r["fault_count"]) for r in curve]
    with open(envelope_file, newline="") as f:
        bins = list(csv.DictReader(f))
    for field in ("from", "to", "height"):
        assert same_column(ours.envelope[field], single_column(r[field] for r in bins)), field


def test_solve_and_the_grid_are_the_command_lines(executable):
    values = CASES["standard"][0]
    records = list(csv.DictReader(io.StringIO(command(
        executable, "solve", "--quiet", "--case", case_line(values), "--range", "600",
        "--for", "angle"))))
    ours = fragtraj.solve(**values, range=600, for_="angle")
    assert [(s.path, s.solution) for s in ours] == [(r["path"], r["solution"]) for r in records]
    assert all(same_single(s.value, r["value"]) for s, r in zip(ours, records))
    grid = list(csv.DictReader(io.StringIO(command(
        executable, "maxrange", "--quiet", "--case", case_line(values),
        "--grid", "mass=.005:.02:2", "--grid", "speed=400:800:2"))))
    mine = fragtraj.maxrange_grid(["mass=.005:.02:2", "speed=400:800:2"], **values)
    assert same_column(mine["max_range"], single_column(r["max_range"] for r in grid))
    assert same_column(mine["best_angle"], single_column(r["best_angle"] for r in grid))
    assert list(mine["runs"]) == [int(r["runs"]) for r in grid]

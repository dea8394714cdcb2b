"""flight="accurate" in run, table and batch: the vacuum parabola, the
command line's records bit for bit whatever the threads, the path's rows
ending at the landing, and the options of one flight refused with the other."""

import csv
import io
import math
import subprocess

import numpy as np
import pytest

import fragtraj
from conftest import CASES

G = 9.80665  # the model's gravity, m/s²


def vacuum(angle, height=0.0, speed=100.0):
    """Range, time of flight and speed at the ground of the vacuum parabola."""
    theta = math.radians(angle)
    up, along = speed * math.sin(theta), speed * math.cos(theta)
    time = (up + math.sqrt(up * up + 2 * G * height)) / G
    return along * time, time, math.sqrt(speed * speed + 2 * G * height)


@pytest.mark.parametrize("angle, height", [(30, 0), (45, 10), (-60, 100), (0, 10)])
def test_a_vacuum_flight_lands_on_the_parabola(angle, height):
    case = {**fragtraj.example_case(), "form_coefficient": "0", "speed": "100",
            "angle": str(angle), "launch_y": str(height)}
    result = fragtraj.run(**case, flight="accurate", rtol=1e-12)
    distance, time, speed = vacuum(np.float32(angle), np.float32(height))
    assert (result.flight, result.status, result.check) == ("accurate", "landed", "ok")
    assert result.range == pytest.approx(distance, rel=1e-9)
    assert result.time_of_flight == pytest.approx(time, rel=1e-9)
    assert result.impact_speed == pytest.approx(speed, rel=1e-9)
    assert isinstance(result.range, float)


@pytest.mark.filterwarnings("ignore:case:RuntimeWarning")  # the cases hold odd entries on purpose
def test_batch_is_the_command_lines_records_whatever_the_threads(executable, tmp_path):
    cases = [values for values, _ in CASES.values() if "" not in values.values()]
    path = tmp_path / "cases.csv"
    with open(path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=fragtraj.ENTRY_NAMES)
        writer.writeheader()
        writer.writerows(cases)
    done = subprocess.run([executable, "batch", "--quiet", "--flight", "accurate", str(path)],
                          capture_output=True, text=True, timeout=120)
    records = list(csv.DictReader(io.StringIO(done.stdout)))
    assert len(records) == len(cases), done.stderr
    columns = {name: [c[name] for c in cases] for name in fragtraj.ENTRY_NAMES}
    one, eight = (fragtraj.batch(columns, threads=n, flight="accurate") for n in (1, 8))
    for name in ("range", "time_of_flight", "terminal_speed", "deflection", "impact_speed"):
        assert one[name].tobytes() == eight[name].tobytes(), name
        theirs = np.array([float(r[name]) if r[name] else np.nan for r in records])
        assert np.array_equal(one[name], theirs, equal_nan=True), name
    assert list(one["check"]) == [r["check"] for r in records]
    assert set(one["flight"]) == {"accurate"}
    alone = fragtraj.run(**cases[0], flight="accurate")
    assert (alone.range, alone.steps) == (one["range"][0], one["steps"][0])


def test_the_path_ends_where_the_flight_lands():
    case = {**fragtraj.example_case(), "range_wind": "4", "cross_wind": "-3"}
    rows, result = fragtraj.table(**case, flight="accurate")
    assert rows["step_number"][-1] == result.steps and rows["mark"][-1].endswith("last")
    assert (rows["y"][-1], rows["t"][-1]) == (0, result.time_of_flight)
    assert rows["ground_x"][-1] == pytest.approx(result.range, rel=1e-12)
    assert np.all(np.diff(rows["t"]) > 0) and rows["y"].dtype == np.float64
    timed, _ = fragtraj.table(**case, flight="accurate", sample_time=2)
    inner = timed["t"][~np.char.endswith(timed["mark"], "last") & (timed["mark"] != "vertex")]
    assert np.allclose(inner, 2 * np.arange(len(inner)))


@pytest.mark.parametrize("call, message", [
    (lambda c: fragtraj.run(**c, flight="exact"), "flight must be 'calculator' or 'accurate'"),
    (lambda c: fragtraj.run(**c, rtol=1e-6), "rtol is the accurate flight's"),
    (lambda c: fragtraj.run(**c, flight="accurate", rtol=0.5), "rtol must be from 1e-14"),
    (lambda c: fragtraj.run(**c, flight="accurate", max_steps=0), "max_steps must be"),
    (lambda c: fragtraj.batch(c, flight="accurate", converge=0.02), "converge is the calculator's"),
    (lambda c: fragtraj.table(**c, flight="accurate", every=5), "every is the calculator's"),
    (lambda c: fragtraj.table(**c, sample_time=1), "sample_time is the accurate flight's"),
    (lambda c: fragtraj.maxrange(**c, rtol=1e-6), "rtol is the accurate flight's"),
    (lambda c: fragtraj.maxrange(**c, flight="accurate", converge=0.02), "converge is the calculator's"),
    (lambda c: fragtraj.solve(**c, range=500, for_="speed", drag={"mach": [0, 1], "factor": [1, 1]}),
     "drag is the accurate flight's"),
])
def test_an_option_of_the_other_flight_is_refused(call, message):
    with pytest.raises(ValueError, match=message):
        call(fragtraj.example_case())

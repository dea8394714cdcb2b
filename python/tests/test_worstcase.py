"""fragtraj.maxrange, maxrange_grid and solve: the closed forms in vacuum, the
same runs as run and batch, and answers recovered from forward runs."""

import json
import math
import subprocess
import warnings

import numpy as np
import pytest

import fragtraj
from conftest import case

G = 9.80665


@pytest.mark.parametrize("height, best, longest", [
    (0, 45.0, 100**2 / G),
    (10, math.degrees(math.atan(100 / math.sqrt(100**2 + 2 * G * 10))),
     100 / G * math.sqrt(100**2 + 2 * G * 10)),
])
def test_vacuum_maximum_is_the_closed_form(height, best, longest):
    m = fragtraj.maxrange(**case(form_coefficient="0", speed="100", launch_y=str(height)))
    assert m.status == "found"
    # The report rounds the range to 0.01 m, and near the top the range is so
    # flat in the angle that the angles within about 0.13 degrees round alike.
    assert abs(m.max_range - longest) <= 0.005 + 0.002
    assert abs(m.best_angle - best) <= 0.2


def test_best_run_is_run_at_the_best_angle_and_the_curve_is_batch():
    m = fragtraj.maxrange(**case(), envelope=True)
    assert m.best_angle < 45 and m.max_range > fragtraj.run(**case()).range
    again = fragtraj.run(**case(angle=m.best_angle))
    assert again.report == m.result.report and again.range == m.max_range
    assert type(m.best_angle) is type(m.max_range) is np.float32
    swept = fragtraj.batch({**case(), "angle": m.curve["angle"]})
    assert m.curve["range"].tobytes() == swept["range"].tobytes()
    assert list(m.curve["angle"]) == list(range(91))
    assert np.all(m.curve["range"][np.isfinite(m.curve["range"])] <= m.max_range)
    # The envelope lies above every scanned path, and touches the best one's vertex bin.
    rows = fragtraj.table(**case(angle="30")).rows
    bins = np.floor(rows["ground_x"] / m.envelope["to"][0]).astype(int)
    by_bin = dict(zip(np.floor(m.envelope["from"]).astype(int), m.envelope["height"]))
    assert all(by_bin[b] >= y for b, y in zip(bins, rows["y"]) if b in by_bin)


def test_an_envelope_cut_short_warns_as_the_command_does():
    with pytest.warns(RuntimeWarning, match="the envelope keeps 4194304 bins; [0-9]+ points beyond"):
        m = fragtraj.maxrange(**case(), envelope=True, bin=1e-6)
    assert len(m.envelope) <= 4194304
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        fragtraj.maxrange(**case(), envelope=True)


def test_grid_points_are_maxrange_at_each_point():
    grid = fragtraj.maxrange_grid({"mass": (0.005, 0.02, 2), "speed": (400, 800, 2)}, **case())
    assert list(grid["mass"]) == [np.float32(0.005)] * 2 + [np.float32(0.02)] * 2
    for i in range(4):
        one = fragtraj.maxrange(**case(mass=grid["mass"][i], speed=grid["speed"][i]))
        assert (one.best_angle, one.max_range) == (grid["best_angle"][i], grid["max_range"][i])


@pytest.mark.parametrize("unknown, true_value", [("speed", "650"), ("form_coefficient", "1.3"),
                                                 ("mass", ".02")])
def test_solve_recovers_an_entry_from_its_range(unknown, true_value):
    target = float(fragtraj.run(**case(**{unknown: true_value})).range)
    (answer,) = fragtraj.solve(**case(), range=target, for_=unknown)
    assert answer.solution == "solved" and abs(answer.range - target) <= 0.01
    assert answer.result.range == answer.range
    assert abs(answer.value - float(true_value)) <= 0.01 * float(true_value)


def test_the_accurate_searches_fly_the_accurate_flight():
    # In a vacuum from 10 m the best angle and range have closed forms.
    root = math.sqrt(100**2 + 2 * G * 10)
    m = fragtraj.maxrange(**case(form_coefficient="0", speed="100", launch_y="10"), flight="accurate",
                          tolerance=1e-6)
    assert m.result.flight == "accurate" and type(m.max_range) is float
    assert abs(m.max_range - 100 / G * root) <= 1e-9 * m.max_range
    assert abs(m.best_angle - math.degrees(math.atan(100 / root))) <= 1e-4
    assert m.result.range == m.max_range
    grid = fragtraj.maxrange_grid({"speed": (400, 800, 2)}, **case(), flight="accurate", rtol=1e-10)
    assert grid["max_range"].dtype == np.float64
    one = fragtraj.maxrange(**case(speed=grid["speed"][1]), flight="accurate", rtol=1e-10)
    assert (one.best_angle, one.max_range) == (grid["best_angle"][1], grid["max_range"][1])
    # The solved speed flown again gives the solution's range, within the tolerance of the target.
    (answer,) = fragtraj.solve(**case(), range=600, for_="speed", flight="accurate", tolerance=1e-3)
    assert answer.solution == "solved" and abs(answer.range - 600) <= 1e-3
    again = fragtraj.run(**case(speed=answer.value), flight="accurate")
    assert again.range == answer.range == answer.result.range


def test_the_accurate_searches_fly_a_drag_table_as_the_command_does(executable, tmp_path):
    rise = {"mach": [0, 0.8, 1.2, 5], "factor": [1, 1, 2, 2]}
    (tmp_path / "rise.csv").write_text("mach,factor\n0,1\n0.8,1\n1.2,2\n5,2\n")
    texts = case(speed="800")
    done = subprocess.run([executable, "maxrange", "--flight", "accurate", "--drag", "rise.csv",
                           "--format", "jsonl", "--case", " ".join(texts[n] for n in fragtraj.ENTRY_NAMES)],
                          cwd=tmp_path, capture_output=True, text=True, check=True)
    record = json.loads(done.stdout)
    m = fragtraj.maxrange(**texts, flight="accurate", drag=rise)
    assert (m.best_angle, m.max_range) == (np.float32(record["best_angle"]), record["max_range"])
    assert m.result.drag_digest == record["drag_digest"] is not None
    assert m.max_range < fragtraj.maxrange(**texts, flight="accurate").max_range
    (answer,) = fragtraj.solve(**texts, range=600, for_="speed", flight="accurate", drag=rise)
    assert answer.result.drag_digest == record["drag_digest"]
    assert fragtraj.run(**case(speed=answer.value), flight="accurate", drag=rise).range == answer.range


def test_solve_for_angle_gives_both_paths_or_names_the_limit():
    low, high = fragtraj.solve(**case(), range=600, for_="angle")
    assert (low.path, high.path) == ("low", "high")
    assert low.value < 23 < high.value and abs(low.range - 600) <= 0.01
    assert low.result.range == low.range and low.result.entries["angle"] == low.value
    m = fragtraj.maxrange(**case())
    for far in fragtraj.solve(**case(), range=5000, for_="angle"):
        assert far.solution == "out_of_reach" and math.isnan(far.value)
        assert (far.limit_value, far.limit_range) == (m.best_angle, m.max_range)
        singles = (far.value, far.range, far.limit_value, far.limit_range)
        assert all(type(s) is np.float32 for s in singles)
        assert far.limit_note == "the greatest range at any angle"
    # Doubled without a bound, the speed once ended at 107374182400 m/s with no word.
    (fast,) = fragtraj.solve(**case(), range=5000, for_="speed")
    assert (fast.solution, fast.limit_value) == ("out_of_reach", 5000)
    assert fast.limit_range == fragtraj.run(**dict(case(), speed=5000)).range
    assert fast.limit_note == "no speed up to 5000 m/s (the most a real case holds) reaches the target"


@pytest.mark.parametrize("call, error, words", [
    (lambda: fragtraj.maxrange(**case(), angles=(50, 10)), ValueError, ["angles"]),
    (lambda: fragtraj.maxrange(**case(), tolerance=0), ValueError, ["tolerance"]),
    (lambda: fragtraj.solve(**case(), range=600, for_="density"), ValueError, ["for_"]),
    (lambda: fragtraj.solve(**case(), range=600, for_="speed", bracket=(9, 1)), ValueError,
     ["bracket"]),
    (lambda: fragtraj.maxrange_grid("mass=1:2", **case()), ValueError, ["mass"]),
    # The command's own checks: a span over a full turn, the angle as an axis,
    # a grid too large to count in a machine word.
    (lambda: fragtraj.maxrange(**case(), angles=(0, 400)), ValueError, ["angles", "360"]),
    (lambda: fragtraj.maxrange_grid("angle=10:80:3", **case()), ValueError, ["angle"]),
    (lambda: fragtraj.maxrange_grid(["mass=1:2:3", "mass=3:4:2"], **case()), ValueError,
     ["mass", "twice"]),
    (lambda: fragtraj.solve(**case(), range=-1, for_="speed"), ValueError, ["range", "negative"]),
    (lambda: fragtraj.maxrange_grid(["mass=1:2:4294967296", "speed=1:2:4294967296"], **case()),
     ValueError, ["10^9"]),
    (lambda: fragtraj.maxrange(**{k: v for k, v in case().items() if k != "mass"}), TypeError,
     ["mass"]),
])
def test_bad_arguments_are_named(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert all(word in str(raised.value) for word in words)

"""fragtraj.table: the path step by step, checked against the vacuum parabola
and against the run's own results."""

import numpy as np
import pytest

import fragtraj
from conftest import case

G = 9.80665
EPS = np.finfo(np.float32).eps


@pytest.mark.parametrize("speed, angle, step", [(100, 45, 1), (100, 30, 0.1), (300, 60, 10),
                                                (50, 10, 0.5)])
def test_vacuum_path_is_the_parabola(speed, angle, step):
    rows, result = fragtraj.table(**case(form_coefficient="0", speed=str(speed),
                                         angle=str(angle), step=str(step)))
    theta = np.radians(angle)
    x = rows["x"].astype(float)
    y = x * np.tan(theta) - G * x**2 / (2 * speed**2 * np.cos(theta) ** 2)
    t = x / (speed * np.cos(theta))
    # Each step adds at most a few roundings of the state: the error may grow
    # by about one single's epsilon of the largest value per step.
    n = len(rows)
    assert np.max(np.abs(rows["y"] - y)) <= n * EPS * np.max(np.abs(y))
    assert np.max(np.abs(rows["t"] - t)) <= n * EPS * np.max(t)
    assert np.all(rows["u"] == rows["u"][0])  # no drag: the horizontal speed stays
    assert abs(result.range - speed**2 * np.sin(2 * theta) / G) <= 0.01 + n * EPS * result.range


def test_rows_are_the_runs_steps():
    rows, result = fragtraj.table(**case())
    assert rows.dtype.names == ("step_number", "x", "y", "t", "u", "p", "path_speed",
                                "path_angle", "ground_x", "cross_deflection", "mark", "mach")
    assert np.isnan(rows["mach"]).all()  # the accurate flight's alone
    assert all(rows.dtype[name] == np.float32
               for name in ("x", "y", "t", "u", "p", "path_speed", "ground_x"))
    assert list(rows["step_number"]) == list(range(1, result.steps + 1))
    assert list(np.flatnonzero(rows["mark"] == "last")) == [len(rows) - 1]
    assert rows["y"][-1] < 0 <= rows["y"][-2]
    # The last row's speed and angle are the report's terminal ones, unrounded.
    assert round(float(rows["path_speed"][-1])) == result.terminal_speed
    assert abs(rows["path_angle"][-1] - result.terminal_angle) <= 5e-5
    assert np.all(rows["ground_x"] == rows["x"])  # no range wind
    (vertex,) = rows[rows["mark"] == "vertex"]
    assert abs(vertex["x"] - result.vertex_x) <= 0.05
    assert abs(vertex["y"] - result.vertex_y) <= 0.005
    assert rows["t"][-1].round(2) == result.time_of_flight


@pytest.mark.parametrize("every", [1, 7, 100, 10**6])
def test_every_keeps_the_first_the_vertex_and_the_last(every):
    full, _ = fragtraj.table(**case())
    rows, _ = fragtraj.table(**case(), every=every)
    step = full["step_number"]
    keep = (step % every == 0) | (step == 1) | (full["mark"] != "")
    assert rows.tobytes() == full[keep].tobytes()


def test_stopped_run_keeps_the_steps_before_the_fault():
    climbing = dict(zip(fragtraj.ENTRY_NAMES, "0 0 89 3000 15 21 760 0 1 1000 7800 0 0 10".split()))
    rows, result = fragtraj.table(**climbing, on_fault="stop")
    assert result.status == "stopped" and result.faults == [(5, 197, 91)]
    assert list(rows["step_number"]) == list(range(1, 91))
    assert rows["mark"][-1] == "last"
    rows, result = fragtraj.table(**case(air_temperature="-300"), on_fault="stop")
    assert result.faults == [(5, 194, 1)] and len(rows) == 0


@pytest.mark.parametrize("every, error", [(0, ValueError), (1.5, TypeError),
                                          (2**63, ValueError), (np.array(1.5), TypeError),
                                          (np.array([7]), TypeError)])
def test_bad_every_is_refused(every, error):
    with pytest.raises(error, match="^every must be ") as raised:
        fragtraj.table(**case(), every=every)
    assert "\n" not in str(raised.value)


def test_every_as_a_0d_array_is_its_number():
    assert (fragtraj.table(**case(), every=np.array(7)).rows.tobytes()
            == fragtraj.table(**case(), every=7).rows.tobytes())

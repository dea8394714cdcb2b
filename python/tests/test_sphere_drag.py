"""examples/sphere_drag.csv against the modified Newtonian sphere computed
another way than its script computes it: through the normal shock's jump in
pressure and Mach number, then isentropic compression behind it, rather than
Rayleigh's pitot formula in one piece."""

import csv
import os

import numpy as np
import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE = os.path.join(ROOT, "examples", "sphere_drag.csv")
G = 1.4


def isentropic(mach):
    """p0 / p of air brought to rest without loss from MACH."""
    return (1 + (G - 1) / 2 * mach**2) ** (G / (G - 1))


def stagnation_over_free_stream(mach):
    if mach <= 1:
        return isentropic(mach)
    pressure_jump = 1 + 2 * G / (G + 1) * (mach**2 - 1)
    behind = np.sqrt((1 + (G - 1) / 2 * mach**2) / (G * mach**2 - (G - 1) / 2))
    return pressure_jump * isentropic(behind)


def drag_coefficient(mach):
    """Half the stagnation pressure coefficient; the incompressible 1/2 at rest."""
    if mach == 0:
        return 0.5
    return (stagnation_over_free_stream(mach) - 1) / (G * mach**2)


def shipped():
    with open(TABLE, newline="") as f:
        rows = list(csv.DictReader(f))
    return {name: np.array([float(row[name]) for row in rows]) for name in ("mach", "cd", "factor")}


def test_every_figure_of_the_table_is_the_curve_to_its_digits():
    table = shipped()
    for mach, cd, factor in zip(table["mach"], table["cd"], table["factor"]):
        assert cd == pytest.approx(drag_coefficient(mach), abs=0.5e-4), mach
        assert factor == pytest.approx(drag_coefficient(mach) / 0.5, abs=0.5e-4), mach


@pytest.mark.parametrize("mach, expected", [
    (1e-4, 0.5),                                         # the incompressible limit
    (1.0, 1.2**3.5 / 1.4 - 1 / 1.4),                     # (1.2^3.5 − 1)/γ = 0.6378
    (1e4, (2 / 2.4) * (2.4**2 / 5.6) ** 3.5),            # the Newtonian limit, 0.9197
])
def test_the_curve_at_its_limits(mach, expected):
    assert drag_coefficient(mach) == pytest.approx(expected, rel=1e-6)


def test_the_curve_is_continuous_through_mach_one():
    below, above = drag_coefficient(1 - 1e-9), drag_coefficient(1 + 1e-9)
    assert above == pytest.approx(below, abs=1e-8)
    assert drag_coefficient(0.999) < drag_coefficient(1.001)


def test_the_table_is_a_valid_drag_table_close_to_the_curve_between_its_points():
    table = shipped()
    assert np.all(np.diff(table["mach"]) > 0) and table["mach"][0] == 0
    machs = np.linspace(0, 10, 20001)
    curve = np.array([drag_coefficient(m) for m in machs])
    between = np.interp(machs, table["mach"], table["factor"]) * 0.5
    assert np.max(np.abs(between / curve - 1)) < 0.003


"""The pictures in US customary units: each kind's data drawn in US units are
its SI data divided by the exact size of the unit, and its axes name them."""

import json
import subprocess

import matplotlib
import numpy as np
import pytest

matplotlib.use("Agg")

import fragtraj  # noqa: E402
from fragtraj import plot  # noqa: E402
from conftest import case  # noqa: E402
from test_plot import CASE_LINE, by_gid, command  # noqa: E402

# SI units per US unit, exactly by definition.
FOOT = 0.3048
FOOT_POUND = 1.3558179483314004
POUND = 0.45359237
SQUARE_FOOT = 0.09290304
IN_FEET = (lambda si: si / FOOT)  # noqa: E731
PER_SQUARE_FOOT = (lambda si: si * SQUARE_FOOT)  # noqa: E731
US_LABELS = {"[m]": "[ft]", "[m/s]": "[ft/s]", "[J]": "[ft·lbf]", "[kg]": "[lb]",
             "per m²": "per ft²"}


@pytest.fixture(scope="module")
def search():
    return fragtraj.maxrange(**case(speed="300"), envelope=True)


def xy(line):
    return [np.asarray(line.get_xdata(), float), np.asarray(line.get_ydata(), float)]


def trajectory(figure):
    (path,) = by_gid(figure.axes[0], "path0")
    return [(values, IN_FEET) for values in xy(path)]


def range_curve(second, factor):
    def drawn(figure):
        ax, beside = figure.axes
        (line,) = by_gid(ax, "range")
        (points,) = by_gid(beside, second)
        return [(xy(line)[1], IN_FEET), (xy(points)[1], lambda si: si / factor)]
    return drawn


def envelope(figure):
    (bold,) = by_gid(figure.axes[0], "envelope")
    (parabola,) = by_gid(figure.axes[1], "vacuum")
    return [(values, IN_FEET) for values in xy(bold) + xy(parabola)]


def range_table(figure):
    ax = figure.axes[0]
    (mesh,) = [c for c in ax.collections if c.get_gid() == "cells"]
    return [(np.asarray(mesh.get_array(), float), IN_FEET), (ax.get_xticks(), lambda si: si / POUND),
            (ax.get_yticks(), IN_FEET)]


def hazard_density(figure):
    ax = figure.axes[0]
    steps = [line for line in ax.lines if line.get_drawstyle() == "steps-post"]
    (limit,) = [line for line in ax.lines if line.get_label().startswith("limit")]
    return [pair for line in steps for pair in ((xy(line)[0], IN_FEET), (xy(line)[1], PER_SQUARE_FOOT))] \
        + [(xy(limit)[1], PER_SQUARE_FOOT)]


def mach(figure):
    return [(xy(line)[0], IN_FEET) for line in figure.axes[0].lines if line.get_gid()]


KINDS = {
    "trajectory": (lambda s, f, units: plot.trajectory(case(), units=units), trajectory),
    "mach": (lambda s, f, units: plot.mach(case(speed="1020"), units=units), mach),
    "range_vs_angle, energy": (
        lambda s, f, units: plot.range_vs_angle(s, second="impact_energy", units=units),
        range_curve("impact_energy", FOOT_POUND)),
    "range_vs_angle, speed": (
        lambda s, f, units: plot.range_vs_angle(s, second="terminal_speed", units=units),
        range_curve("terminal_speed", FOOT)),
    "envelope": (lambda s, f, units: plot.envelope(s, vacuum=True, every=50, units=units), envelope),
    "range_table": (lambda s, f, units: plot.range_table(
        fragtraj.maxrange_grid({"mass": (0.005, 0.02, 3), "speed": (400, 800, 2)}, **case()),
        units=units), range_table),
    "hazard_density": (lambda s, f, units: plot.hazard_density(
        str(f / "summary.json"), str(f / "rings.csv"), units=units), hazard_density),
}


@pytest.mark.parametrize("kind", KINDS)
def test_us_data_are_the_si_data_over_the_unit(kind, search, field_outputs):
    draw, drawn = KINDS[kind]
    si, us = (draw(search, field_outputs, units) for units in ("si", "us"))
    for (si_values, in_us), (us_values, _) in zip(drawn(si), drawn(us), strict=True):
        assert np.isfinite(si_values).any()
        np.testing.assert_array_equal(us_values, in_us(si_values))
    for si_ax, us_ax in zip(si.axes, us.axes, strict=True):
        for si_label, us_label in ((si_ax.get_xlabel(), us_ax.get_xlabel()),
                                   (si_ax.get_ylabel(), us_ax.get_ylabel())):
            for si_unit, us_unit in US_LABELS.items():
                si_label = si_label.replace(si_unit, us_unit)
            assert us_label == si_label


def test_us_texts_name_the_converted_figures(search, field_outputs):
    result = fragtraj.run(**case())
    single = plot.trajectory(case(), units="us").axes[0]
    texts = [text.get_text() for text in single.texts]
    assert f"impact {float(result.range) / FOOT:.6g} ft" in texts[1]
    assert f"{float(result.terminal_speed) / FOOT:.6g} ft/s" in texts[1]
    farthest = f"farthest {search.max_range / FOOT:.2f} ft at {search.best_angle:.2f}°"
    assert farthest in [text.get_text() for text in plot.envelope(search, every=50, units="us").axes[0].texts]
    summary = json.loads((field_outputs / "summary.json").read_text())
    density = plot.hazard_density(str(field_outputs / "summary.json"),
                                  str(field_outputs / "rings.csv"), units="us").axes[0]
    labels = [line.get_label() for line in density.lines]
    assert f"limit: one per {55.7 / SQUARE_FOOT:g} ft²" in labels
    hfd = summary['hfd']['distance'] / FOOT  # a length as the report says it: to a tenth unless whole
    shown = (f"{hfd:,.0f}" if hfd == round(hfd) else f"{hfd:,.1f}").replace(",", "\u202f")
    assert f"HFD {shown} ft" in labels
    with pytest.raises(ValueError, match="units must be 'si' or 'us'"):
        plot.trajectory(case(), units="imperial")


@pytest.mark.parametrize("kind, inputs", [
    ("trajectory", ["--case", CASE_LINE]),
    ("range_table", ["--case", CASE_LINE, "--grid", "mass=.005:.02:2", "--grid", "speed=400:800:2"]),
    ("hazard_density", ["--field"]),
])
def test_every_kind_draws_in_us_units_from_the_command_line(kind, inputs, field_outputs, tmp_path):
    inputs = inputs + [str(field_outputs)] if inputs == ["--field"] else inputs
    result = command(kind, *inputs, "--units", "us", "-o", str(tmp_path / "us.png"))
    assert result.returncode == 0 and result.stderr == "", result.stderr
    assert (tmp_path / "us.png").read_bytes()[:4] == b"\x89PNG"


def test_the_program_draws_in_us_units(executable, tmp_path):
    subprocess.run([executable, "plot", "envelope", "--case", CASE_LINE.replace(" 1", " 10"),
                    "--units", "us", "-o", str(tmp_path / "us.svg")], check=True)
    assert (tmp_path / "us.svg").stat().st_size > 0

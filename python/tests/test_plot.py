"""fragtraj.plot and `python3 -m fragtraj plot`: the plotted data read back
from the artists equal the rows they came from; each file kind is written;
bad inputs are one line and exit status 2."""

import argparse
import csv
import json
import math
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import matplotlib
import numpy as np
import pytest

matplotlib.use("Agg")

import fragtraj  # noqa: E402
from fragtraj import plot, plot_command  # noqa: E402
from conftest import case  # noqa: E402

CASE_LINE = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"


def marked_points(ax):
    return [(float(x), float(y)) for line in ax.lines if line.get_marker() == "o"
            for x, y in zip(line.get_xdata(), line.get_ydata())]


def by_gid(ax, gid):
    return [line for line in ax.lines if line.get_gid() == gid]


def test_trajectory_draws_the_table_rows_and_marks_vertex_and_impact():
    cases = [{**case(angle=a), "id": f"{a} degrees"} for a in ("20", "45")]
    figure = plot.trajectory(cases, every=10)
    ax = figure.axes[0]
    for index, c in enumerate(cases):
        rows, result = fragtraj.table(**{k: v for k, v in c.items() if k != "id"}, every=10)
        (line,) = by_gid(ax, f"path{index}")
        assert (line.get_xdata()[0], line.get_ydata()[0]) == (0, 0)  # the launch point
        assert np.array_equal(line.get_xdata()[1:], rows["ground_x"])
        assert np.array_equal(line.get_ydata()[1:], rows["y"])
        assert (float(result.vertex_x), float(result.vertex_y)) in marked_points(ax)
        assert (float(result.range), 0.0) in marked_points(ax)
        assert line.get_label().startswith(f"{c['id']}: range {result.range!s} m")
    assert "ground distance [m]" == ax.get_xlabel() and "height [m]" == ax.get_ylabel()
    single = plot.trajectory(case()).axes[0]
    assert any("625.27 m" in text.get_text() for text in single.texts)


def curve_lines(ax):
    """(angle, range) of each case's line: its finite points, in order."""
    out = []
    for line in by_gid(ax, "range"):
        x, y = np.asarray(line.get_xdata(), float), np.asarray(line.get_ydata(), float)
        out.append((x[np.isfinite(y)], y[np.isfinite(y)], line.get_label()))
    return out


def counted(curve):
    return ((curve["status"] == "landed") & (curve["fault_count"] == 0)
            & (curve["check"] == "ok"))


@pytest.fixture(scope="module")
def two_case_curve(executable, tmp_path_factory):
    """A maxrange --curve file of two cases, the second with an id of its own."""
    folder = tmp_path_factory.mktemp("curve")
    names = ",".join(fragtraj.ENTRY_NAMES)
    steel = CASE_LINE.replace(" ", ",")
    (folder / "cases.csv").write_text(f"id,{names}\nsteel,{steel}\n"
                                      f"light,{steel.replace('.01', '.002')}\n")
    subprocess.run([executable, "maxrange", str(folder / "cases.csv"), "--angles", "20:89",
                    "--curve", str(folder / "curve.csv"), "-o", str(folder / "best.csv"),
                    "--quiet"], check=True)
    return folder / "curve.csv"


def read_curve(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    ids = dict.fromkeys(r["id"] for r in rows)
    return {key: [r for r in rows if r["id"] == key] for key in ids}


def test_range_vs_angle_draws_the_counted_runs_and_marks_the_maximum():
    search = fragtraj.maxrange(**case())
    ax, second = plot.range_vs_angle(search, second="time_of_flight").axes
    ((angle, reach, _),) = curve_lines(ax)
    kept = counted(search.curve)
    assert np.array_equal(angle, search.curve["angle"][kept])
    assert np.array_equal(reach, search.curve["range"][kept])
    assert (float(search.best_angle), float(search.max_range)) in marked_points(ax)
    # The implausible steep runs are points of their own, keyed, not the line's.
    implausible = (search.curve["check"] == "implausible") & np.isfinite(search.curve["range"])
    assert implausible.any()
    (marks,) = by_gid(ax, "not_counted_implausible")
    assert np.array_equal(marks.get_xdata(), search.curve["angle"][implausible])
    assert "checked implausible: not counted" in [t.get_text() for t in ax.get_legend().texts]
    # The time of flight is the last step's: points at the counted angles, no line between.
    (times,) = by_gid(second, "time_of_flight")
    assert times.get_linestyle() == "None" and times.get_marker() == "."
    assert np.array_equal(times.get_ydata(), search.curve["time_of_flight"][kept])
    assert second.get_ylabel() == "time of flight [s]"


def test_a_curve_file_draws_a_line_per_case(two_case_curve):
    ax = plot.range_vs_angle(str(two_case_curve)).axes[0]
    lines = curve_lines(ax)
    rows = read_curve(two_case_curve)
    assert [label.split(":")[0] for *_, label in lines] == ["steel", "light"]
    for (angle, reach, label), (name, case_rows) in zip(lines, rows.items()):
        ok = [r for r in case_rows if r["check"] == "ok" and r["status"] == "landed"]
        assert np.array_equal(angle, [float(r["angle"]) for r in ok])
        assert np.array_equal(reach, [float(r["range"]) for r in ok])
        best = max(ok, key=lambda r: float(r["range"]))
        assert label == (f"{name}: maximum {float(best['range']):.2f} m "
                         f"at {float(best['angle']):.2f}°")
        assert angle[0] == 20  # each line starts again at its first angle: no wrap back
        assert np.all(np.diff(angle) > 0)


def test_several_cases_on_the_command_line_draw_a_line_each_named_by_their_difference():
    from fragtraj import plot_command

    parser = argparse.ArgumentParser()
    plot_command.add_arguments(parser)
    light = CASE_LINE.replace(" .01 ", " .002 ")
    args = parser.parse_args(["range_vs_angle", "--case", CASE_LINE, "--case", light,
                              "-o", "x.png"])
    lines = curve_lines(plot_command.draw(args).axes[0])
    for (angle, reach, label), mass in zip(lines, (".01", ".002")):
        search = fragtraj.maxrange(**case(mass=mass))
        assert np.array_equal(reach, search.curve["range"][counted(search.curve)])
        assert label.startswith(f"mass {mass}: maximum {search.max_range:.2f} m")


@pytest.mark.parametrize("change, marker", [
    ({"check": "unconverged"}, "not_counted_unconverged"),
    ({"fault_count": 2}, "not_counted_faulted"),
])
def test_a_run_that_does_not_count_breaks_the_line_and_is_marked(change, marker):
    curve = fragtraj.maxrange(**case(), angles=(10, 40)).curve
    curve = curve.astype([(n, "U12" if n == "check" else curve.dtype[n])
                          for n in curve.dtype.names])
    for name, value in change.items():
        curve[name][5] = value
    ax = plot.range_vs_angle(curve).axes[0]
    (line,) = by_gid(ax, "range")
    assert np.isnan(line.get_ydata()[5]) and np.isfinite(line.get_ydata()[[4, 6]]).all()
    (marks,) = by_gid(ax, marker)
    assert (marks.get_xdata()[0], marks.get_ydata()[0]) == (curve["angle"][5], curve["range"][5])


def test_envelope_is_the_bins_and_the_vacuum_parabola_is_beside_it():
    search = fragtraj.maxrange(**case(speed="300"), envelope=True)
    ax, beside = plot.envelope(search, vacuum=True, every=20).axes
    (bold,) = by_gid(ax, "envelope")
    bins = search.envelope
    assert np.array_equal(bold.get_xdata()[0::2], bins["from"])
    assert np.array_equal(bold.get_xdata()[1::2], bins["to"])
    assert np.array_equal(bold.get_ydata()[0::2], bins["height"])
    # Level fire from the ground comes down at once: no path of the envelope.
    assert len(by_gid(ax, "scanned")) == np.count_nonzero(counted(search.curve)) < len(search.curve) - 1
    # A path after a fault is in no envelope, so it is not drawn either.
    faulted = search.curve.copy()
    faulted["fault_count"][::2] = 1
    fewer = plot.envelope(search._replace(curve=faulted), every=20).axes[0]
    assert len(by_gid(fewer, "scanned")) == np.count_nonzero(counted(faulted)) < len(search.curve)
    # The parabola on its own axes, scaled to itself: not squashing the envelope.
    assert by_gid(ax, "vacuum") == []
    (parabola,) = by_gid(beside, "vacuum")
    top = 300**2 / (2 * 9.80665)
    assert abs(parabola.get_ydata().max() - top) < 1e-6
    assert ax.get_ylim()[1] < 1.2 * np.nanmax(bins["height"]) < top < beside.get_ylim()[1]
    assert np.nanmax(bins["height"]) < top  # drag only takes height


def test_envelope_with_vacuum_into_given_axes_needs_two():
    from matplotlib.figure import Figure

    search = fragtraj.maxrange(**case(speed="300"), envelope=True)
    figure = Figure()
    pair = figure.subplots(1, 2)
    assert plot.envelope(search, vacuum=True, every=50, ax=pair) is figure
    assert by_gid(pair[1], "vacuum")
    with pytest.raises(plot.PlotInputError, match="pair of axes"):
        plot.envelope(search, vacuum=True, ax=pair[0])


def patch_by_gid(ax, gid):
    (patch,) = [p for p in ax.patches if p.get_gid() == gid]
    return patch


def test_field_map_draws_the_hfd_and_the_farthest_fragment(field_outputs):
    summary = json.loads((field_outputs / "summary.json").read_text())
    figure = plot.field_map(str(field_outputs / "summary.json"), str(field_outputs / "rings.csv"))
    ax = figure.axes[0]
    hfd = summary["hfd"]
    assert 0 < hfd["low"] < hfd["high"]  # the fixture has a band to draw
    circle = patch_by_gid(ax, "hfd")
    assert circle.get_radius() == hfd["distance"] and tuple(circle.center) == (0, 0)
    band = patch_by_gid(ax, "hfd_band")
    assert band.get_radii() == (hfd["high"], hfd["high"]) and band.get_width() == \
        hfd["high"] - hfd["low"] and not band.get_fill()
    assert patch_by_gid(ax, "max_distance").get_radius() == summary["max_distance"]
    # One filled cell per ring and sector that holds a hazardous fragment, in
    # the file's order, coloured by its density, spanning its ring and sector.
    with open(field_outputs / "rings.csv", newline="") as f:
        positive = [row for row in csv.DictReader(f) if float(row["hazardous_density"]) > 0]
    (cells,) = [c for c in ax.collections if c.get_gid() == "density"]
    assert np.array_equal(cells.get_array(), [float(r["hazardous_density"]) for r in positive])
    assert list(cells.get_linewidths()) == [0]
    for row, outline in zip(positive, cells.get_paths()):
        east, north = outline.vertices.T
        distance = np.hypot(east, north)
        bearing = np.degrees(np.arctan2(east, north)) % 360
        assert np.allclose([distance.min(), distance.max()],
                           [float(row["inner"]), float(row["outer"])])
        middle = (float(row["bearing_from"]) + float(row["bearing_to"])) / 2
        off_middle = abs((bearing - middle + 180) % 360 - 180)[distance > 0]  # the source has none
        assert off_middle.max() <= \
            (float(row["bearing_to"]) - float(row["bearing_from"])) / 2 + 1e-9
    (colour_bar,) = ax.child_axes
    assert [line.get_ydata()[0] for line in colour_bar.lines] == [1 / 55.7]


def test_field_map_in_us_customary_units(field_outputs):
    summary = json.loads((field_outputs / "summary.json").read_text())
    si = plot.field_map(summary, str(field_outputs / "rings.csv")).axes[0]
    us = plot.field_map(summary, str(field_outputs / "rings.csv"), units="us").axes[0]
    hfd_ft = summary["hfd"]["distance"] / 0.3048
    # To a tenth of a foot, as the report's text says it; thousands apart by U+202F.
    shown = f"{hfd_ft:,.0f}" if hfd_ft == round(hfd_ft) else f"{hfd_ft:,.1f}"
    shown = shown.replace(",", "\u202f")
    assert us.get_title().startswith(f"Hazardous fragment distance {shown} ft (95 %: ")
    assert us.get_xlabel() == "east of the source [ft]"
    # The geometry stays in metres; the ticks fall on round feet and say them.
    assert patch_by_gid(us, "hfd").get_radius() == summary["hfd"]["distance"]
    us.figure.canvas.draw()
    ticks = us.get_xticks()
    assert all(abs(t / 0.3048 - round(t / 0.3048)) < 1e-6 for t in ticks)
    assert [t.get_text().replace("\u2212", "-") for t in us.get_xticklabels()] == \
        [f"{round(t / 0.3048):g}" for t in ticks]
    # Densities per ft², the limit one per 599.55 ft² (55.7 m²).
    (si_cells,) = [c for c in si.collections if c.get_gid() == "density"]
    (us_cells,) = [c for c in us.collections if c.get_gid() == "density"]
    assert np.allclose(us_cells.get_array(), si_cells.get_array() * 0.09290304)
    (bar,) = us.child_axes
    assert np.isclose(bar.lines[0].get_ydata()[0], summary["hazard"]["limit_per_m2"] * 0.09290304)
    assert bar.texts[1].get_text() == "limit\n1 per\n599.55 ft²"
    with pytest.raises(ValueError, match="units"):
        plot.field_map(summary, str(field_outputs / "rings.csv"), units="imperial")


def test_every_cell_of_the_field_map_has_a_colour_of_its_bar(field_outputs):
    # A veil and hatching over the HFD's interval washed its cells out, and
    # empty cells were white: colours the bar has not.
    figure = plot.field_map(str(field_outputs / "summary.json"), str(field_outputs / "rings.csv"))
    ax = figure.axes[0]
    (cells,) = [c for c in ax.collections if c.get_gid() == "density"]
    cells.update_scalarmappable()  # the colours drawn
    (empty,) = [c for c in ax.collections if c.get_gid() == "empty"]
    colour_scale = cells.cmap
    assert np.allclose(cells.get_facecolors(), colour_scale(cells.norm(cells.get_array())))
    assert len(empty.get_paths()) > 0
    assert np.allclose(empty.get_facecolors(), [colour_scale.get_under()])
    assert ax.child_axes[0].texts[0].get_text() == "none"  # the bar's foot, in that colour
    # Nothing over the cells is filled: the band and the circles are lines.
    assert all(not p.get_fill() or p.get_facecolor()[3] == 0 for p in ax.patches)


def test_hazard_density_draws_each_rings_density_the_limit_and_the_hfd(field_outputs):
    summary = json.loads((field_outputs / "summary.json").read_text())
    with open(field_outputs / "rings.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    worst = summary["hfd"]["set_by"]["sector"]
    for sectors, lines in (("all", 8), ("worst", 1)):
        ax = plot.hazard_density(str(field_outputs / "summary.json"), str(field_outputs / "rings.csv"),
                                 sectors=sectors).axes[0]
        steps = [line for line in ax.lines if line.get_drawstyle() == "steps-post"]
        assert len(steps) == lines
        # The stressed line is the worst sector's, ring by ring; an empty ring is a gap.
        (bold,) = [line for line in steps if line.get_label().startswith("worst: ")]
        own = [r for r in rows if int(r["sector"]) == worst]
        density = [float(r["hazardous_density"]) for r in own]
        shown = bold.get_ydata()[:-1]
        assert np.array_equal(np.isnan(shown), np.array(density) == 0)
        assert np.array_equal(shown[~np.isnan(shown)], [d for d in density if d > 0])
        assert list(bold.get_xdata()[1:]) == [float(r["outer"]) for r in own]
        (limit,) = [line for line in ax.lines if line.get_label().startswith("limit")]
        assert list(limit.get_ydata()) == [1 / 55.7] * 2
        (hfd,) = [line for line in ax.lines if line.get_label().startswith("HFD")]
        assert list(hfd.get_xdata()) == [summary["hfd"]["distance"]] * 2
        assert ax.get_xscale() == ax.get_yscale() == "log"
    with pytest.raises(plot.PlotInputError, match="sectors \"best\": one of 'all', 'worst'"):
        plot.hazard_density(str(field_outputs / "summary.json"), str(field_outputs / "rings.csv"),
                            sectors="best")


@pytest.fixture(scope="module")
def two_criteria_field(executable, field_outputs, tmp_path_factory):
    folder = tmp_path_factory.mktemp("criteria")
    description = {**json.loads((field_outputs / "field.json").read_text()),
                   "hazards": [{"name": "heavy", "energy": 79, "area": 55.7},
                               {"name": "light", "energy": 20, "area": 18.6}]}
    (folder / "field.json").write_text(json.dumps(description))
    subprocess.run([executable, "field", str(folder / "field.json"), "--out", str(folder),
                    "--quiet"], check=True)
    return folder


@pytest.mark.parametrize("hazard, index", [(None, 0), ("heavy", 0), ("light", 1)])
def test_field_map_of_several_criteria_draws_the_one_named(two_criteria_field, hazard, index):
    summary = json.loads((two_criteria_field / "summary.json").read_text())
    criterion = summary["hazards"][index]
    figure = plot.field_map(str(two_criteria_field / "summary.json"),
                            str(two_criteria_field / "rings.csv"), hazard=hazard)
    ax = figure.axes[0]
    assert patch_by_gid(ax, "hfd").get_radius() == criterion["hfd"]["distance"]
    assert ax.get_title().startswith(f"{criterion['name']}: ")
    with open(two_criteria_field / "rings.csv", newline="") as f:
        rows = [row for row in csv.DictReader(f) if row["hazard"] == criterion["name"]
                and float(row["hazardous_density"]) > 0]
    (cells,) = [c for c in ax.collections if c.get_gid() == "density"]
    assert np.array_equal(cells.get_array(), [float(r["hazardous_density"]) for r in rows])
    (colour_bar,) = ax.child_axes
    assert [line.get_ydata()[0] for line in colour_bar.lines] == \
        [criterion["hazard"]["limit_per_m2"]]
    key = ax.get_legend().get_title().get_text()
    assert f"at least {criterion['hazard']['energy_J']:g} J" in key


def test_field_map_of_a_summary_already_for_one_criterion_keeps_it(two_criteria_field):
    # As the report hands it over: the list left in, the second's members in front.
    summary = json.loads((two_criteria_field / "summary.json").read_text())
    light = summary["hazards"][1]
    view = {**summary, "hazard": light["hazard"], "hfd": light["hfd"]}
    ax = plot.field_map(view, str(two_criteria_field / "rings.csv")).axes[0]
    assert patch_by_gid(ax, "hfd").get_radius() == light["hfd"]["distance"]
    assert [t.get_text() for t in ax.child_axes[0].texts] == ["none", "limit\n1 per\n18.6 m²"]


@pytest.mark.parametrize("folder, hazard, words", [
    ("two", "medium", 'the field\'s criteria are "heavy", "light"'),
    ("one", "heavy", "the field has one criterion"),
])
def test_field_map_refuses_a_criterion_the_field_has_not(two_criteria_field, field_outputs,
                                                          folder, hazard, words):
    folder = two_criteria_field if folder == "two" else field_outputs
    with pytest.raises(plot.PlotInputError, match=words):
        plot.field_map(str(folder / "summary.json"), str(folder / "rings.csv"), hazard=hazard)


def test_field_map_band_reaching_the_source_is_a_disc(field_outputs):
    from matplotlib.patches import Circle

    # No HFD, but an interval from the source out to 520 m: a band with no hole.
    summary = {**json.loads((field_outputs / "summary.json").read_text()),
               "hfd": {"distance": 0, "low": 0, "high": 520}}
    ax = plot.field_map(summary, str(field_outputs / "rings.csv")).axes[0]
    band = patch_by_gid(ax, "hfd_band")
    assert band.get_radius() == 520 and isinstance(band, Circle) and not band.get_fill()
    assert [p for p in ax.patches if p.get_gid() == "hfd"] == []


@pytest.mark.parametrize("change, extent, expected", [
    ({}, None, "4 high"),  # the HFD, its band and the density beyond them
    # No HFD: most fragments, and out to the outermost hazardous one's ring.
    ({"hfd": {"distance": 0, "low": 0, "high": 0}}, None, "p99 and hazardous"),
    ({"max_distance": 300}, None, 315),  # never far beyond the farthest fragment
    ({}, 250, 250),
])
def test_field_map_shows_the_hazard_by_default(field_outputs, change, extent, expected):
    summary = {**json.loads((field_outputs / "summary.json").read_text()), **change}
    with open(field_outputs / "rings.csv", encoding="utf-8") as f:
        outermost = max(float(r["outer"]) for r in csv.DictReader(f) if int(r["hazardous"]) > 0)
    expected = {"4 high": 4 * summary["hfd"]["high"],
                "p99 and hazardous": max(summary["distance_percentiles"]["99"]["to"], 1.05 * outermost),
                }.get(expected, expected)
    figure = plot.field_map(summary, str(field_outputs / "rings.csv"), extent=extent)
    ax = figure.axes[0]
    assert ax.get_xlim() == ax.get_ylim() == pytest.approx((-expected, expected))
    # The farthest fragment is named even when its circle lies off the map.
    key = ax.get_legend()
    (entry,) = [t.get_text() for t in key.get_texts() if t.get_text().startswith("farthest")]
    assert entry.endswith("beyond the map") == (summary["max_distance"] > expected)
    assert key.get_title().get_gid() == "key_figures"
    figures = key.get_title().get_text().replace("\u202f", "")
    assert f"{summary['counts']['hazardous']} of" in figures


def test_field_map_reaches_hazardous_fragments_far_beyond_most(executable, tmp_path):
    # Two heavy fast fragments among many slow light ones: no HFD, and the
    # 99th percentile of the distances far short of where the hazard falls.
    rows = "".join(["0.0004,120,5\n"] * 198 + ["0.2,900,8\n", "0.2,900,12\n"])
    (tmp_path / "arena.csv").write_text("mass,speed,elevation\n" + rows)
    (tmp_path / "field.json").write_text(json.dumps({
        "entries": {"launch_y": "1"}, "seed": 5, "fragments": "arena.csv",
        "rings": {"width": 50, "to": 3000}}))
    impacts = tmp_path / "impacts.csv"
    subprocess.run([executable, "field", str(tmp_path / "field.json"), "--out", str(tmp_path), "--quiet",
                    "--impacts", str(impacts)], check=True)
    with open(impacts, encoding="utf-8") as f:
        hazardous = [(float(r["east"]), float(r["north"])) for r in csv.DictReader(f) if r["hazardous"] == "1"]
    summary = json.loads((tmp_path / "summary.json").read_text())
    assert len(hazardous) == 2 and summary["hfd"]["distance"] == 0
    assert summary["distance_percentiles"]["99"]["to"] < min(math.hypot(*p) for p in hazardous)
    ax = plot.field_map(str(tmp_path / "summary.json"), str(tmp_path / "rings.csv")).axes[0]
    low, high = ax.get_xlim()
    assert ax.get_ylim() == (low, high)
    for east, north in hazardous:
        assert low < east < high and low < north < high


def test_range_table_cells_are_the_grid():
    grid = fragtraj.maxrange_grid({"mass": (0.005, 0.02, 3), "speed": (400, 800, 2)}, **case())
    ax = plot.range_table(grid).axes[0]
    (mesh,) = [c for c in ax.collections if c.get_gid() == "cells"]
    # The first axis (mass) varies slowest; speed goes up the picture.
    expected = np.asarray(grid["max_range"], float).reshape(3, 2).T
    assert np.array_equal(np.asarray(mesh.get_array()).reshape(2, 3), expected)
    assert ax.get_xlabel() == "mass [kg]" and ax.get_ylabel() == "departure speed [m/s]"


def text_boxes(figure):
    """(what, window box) of every text drawn on FIGURE that holds something:
    tick labels inside their axis's view, axis labels, titles, notes and keys."""
    from matplotlib.backends.backend_agg import FigureCanvasAgg

    FigureCanvasAgg(figure).draw()
    renderer = figure.canvas.get_renderer()
    boxes = []

    def add(what, text):
        if text.get_visible() and text.get_text().strip():
            boxes.append((f"{what} {text.get_text()!r}", text.get_window_extent(renderer)))

    for ax in figure.axes:
        for name, axis in (("x", ax.xaxis), ("y", ax.yaxis)):
            low, high = sorted(axis.get_view_interval())
            for tick in axis.get_major_ticks():
                if low <= tick.get_loc() <= high:
                    add(f"{name} tick", tick.label1)
                    add(f"{name} tick", tick.label2)
            add(f"{name} label", axis.label)
        for title in (ax.title, ax._left_title, ax._right_title):
            add("title", title)
        for text in ax.texts:
            add("text", text)
        legend = ax.get_legend()
        if legend is not None:
            add("key", legend.get_title())
            for text in legend.get_texts():
                add("key", text)
    return boxes


def assert_clear_labels(figure, where):
    """No two texts on FIGURE overlap, and each lies inside the picture."""
    boxes = text_boxes(figure)
    picture = figure.bbox
    for what, box in boxes:
        assert picture.x0 - 1 <= box.x0 and box.x1 <= picture.x1 + 1 and \
            picture.y0 - 1 <= box.y0 and box.y1 <= picture.y1 + 1, \
            f"{where}: {what} off the picture"
    for i, (one, a) in enumerate(boxes):
        for other, b in boxes[i + 1:]:
            overlap = min(a.x1, b.x1) - max(a.x0, b.x0), min(a.y1, b.y1) - max(a.y0, b.y0)
            assert min(overlap) <= 0.5, f"{where}: {one} overlaps {other}"


SIZES = [(400, 300), None, (1600, 1200)]  # None: the picture's own size


@pytest.fixture(scope="module")
def pictures_of_each_kind(two_case_curve, field_outputs):
    """One figure per kind of picture, drawn as the README draws them."""
    search = fragtraj.maxrange(**case(speed="300"), envelope=True)
    field = (str(field_outputs / "summary.json"), str(field_outputs / "rings.csv"))
    figures = {
        "trajectories": plot.trajectory([case(angle=a) for a in ("23", "45", "70")], every=10),
        "two curves": plot.range_vs_angle(str(two_case_curve), second="time_of_flight"),
        "envelope": plot.envelope(search, every=20),
        "vacuum": plot.envelope(search, vacuum=True, every=20),
        "range table": plot.range_table(fragtraj.maxrange_grid(
            {"speed": (200, 1200, 3), "mass": (0.001, 0.1, 3, "log")}, **case())),
        "field map": plot.field_map(*field),
        "hazard density": plot.hazard_density(*field),
        "mach": plot.mach(case(speed="1020", angle="10"), drag={"mach": [0, 1, 3], "factor": [1, 2, 1.8]}),
    }
    for extent in (100, 700, 2000, 5000):
        figures[f"field map of {extent} m"] = plot.field_map(*field, extent=extent)
    return figures


@pytest.mark.parametrize("size", SIZES, ids=lambda size: "own size" if size is None else
                         f"{size[0]}x{size[1]}")
def test_no_label_overlaps_another_at_any_size(pictures_of_each_kind, size):
    from fragtraj.plot_command import fit

    for kind, figure in pictures_of_each_kind.items():
        figure.set_dpi(fit(figure, *(size or ())))
        assert_clear_labels(figure, f"{kind} at {size}")


@pytest.mark.parametrize("kind, draw", [
    ("trajectory", lambda ax: plot.trajectory(case(), every=20, ax=ax)),
    ("mach", lambda ax: plot.mach(case(), against="time", ax=ax)),
    ("range_vs_angle", lambda ax: plot.range_vs_angle(case(), ax=ax)),
    ("envelope", lambda ax: plot.envelope(case(speed="300"), every=50, ax=ax)),
    ("range_table", lambda ax: plot.range_table(
        fragtraj.maxrange_grid({"speed": (200, 400, 2), "mass": (0.01, 0.02, 2)}, **case()),
        ax=ax)),
])
def test_each_picture_draws_into_given_axes(kind, draw):
    from matplotlib.figure import Figure

    figure = Figure()
    left, right = figure.subplots(1, 2)
    assert draw(right) is figure
    assert right.lines or right.collections, kind
    assert not (left.lines or left.collections or left.get_title()), kind


def test_field_map_draws_into_given_axes(field_outputs):
    from matplotlib.figure import Figure

    figure = Figure(figsize=(12, 6), layout="constrained")
    left, right = figure.subplots(1, 2)
    assert plot.field_map(str(field_outputs / "summary.json"), str(field_outputs / "rings.csv"),
                          ax=left) is figure
    assert [c.get_gid() for c in left.collections] == ["empty", "density"]
    assert left.get_legend() is not None and len(left.child_axes) == 1  # its key and bar
    assert not right.collections


def command(*args):
    return subprocess.run([sys.executable, "-m", "fragtraj", "plot", *args],
                          capture_output=True, text=True)


@pytest.mark.parametrize("kind, inputs", [
    ("trajectory", ["--case", CASE_LINE, "--set", "angle=30"]),
    ("range_vs_angle", ["--case", CASE_LINE, "--second", "impact_energy"]),
    ("envelope", ["--case", CASE_LINE.replace(" 1", " 10")]),
    ("range_table", ["--case", CASE_LINE, "--grid", "mass=.001:.1:3:log",
                     "--grid", "speed=200:1000:3"]),
])
def test_each_output_form_writes_that_kind(tmp_path, kind, inputs):
    for extension in (".svg", ".png", ".pdf"):
        path = tmp_path / f"{kind}{extension}"
        result = command(kind, *inputs, "-o", str(path), "--width", "640", "--height", "400")
        assert result.returncode == 0, result.stderr
        content = path.read_bytes()
        if extension == ".svg":
            assert ElementTree.fromstring(content).tag.endswith("svg")
        elif extension == ".png":
            assert content[:8] == b"\x89PNG\r\n\x1a\n"
            assert struct.unpack(">II", content[16:24]) == (640, 400)
        else:
            assert content.startswith(b"%PDF")


def test_hazard_density_from_the_command_line(field_outputs, tmp_path):
    path = tmp_path / "density.png"
    result = command("hazard_density", "--field", str(field_outputs), "--sectors", "worst", "-o", str(path))
    assert result.returncode == 0, result.stderr
    assert path.read_bytes().startswith(b"\x89PNG")
    result = command("hazard_density", "-o", str(path))
    assert (result.returncode, result.stderr) == (
        2, "python3 -m fragtraj plot: hazard_density needs --field DIR, or --summary and --rings\n")


@pytest.mark.parametrize("extra", [[], ["--extent", "300"]])
def test_field_map_from_the_command_line(field_outputs, tmp_path, extra):
    result = command("field_map", "--field", str(field_outputs), "-o", str(tmp_path / "m.png"),
                     *extra)
    assert result.returncode == 0, result.stderr


def test_the_program_draws_as_the_package_does(executable, tmp_path):
    # fragtraj plot did not exist, though fragtraj report does and the manual is fragtraj-plot(1).
    args = ["envelope", "--case", CASE_LINE, "--format", "png", "-o"]
    drawn = subprocess.run([executable, "plot", *args, str(tmp_path / "a")], capture_output=True,
                           text=True)
    assert drawn.returncode == 0, drawn.stderr
    assert command(*args, str(tmp_path / "b")).returncode == 0
    assert (tmp_path / "a").read_bytes() == (tmp_path / "b").read_bytes()
    helped = subprocess.run([executable, "plot", "--help"], capture_output=True, text=True)
    assert helped.returncode == 0 and helped.stdout.startswith("usage: fragtraj plot ")
    for typo, line in [(["envelop", *args[1:], "x"], 'fragtraj plot: unknown kind "envelop": one of '
                        + ", ".join(plot_command.KINDS) + "; did you mean envelope?"),
                       (["envelope", "--cse", CASE_LINE, "-o", "x.svg"],
                        f"fragtraj plot: unrecognized arguments: --cse {CASE_LINE}; did you mean --case?")]:
        refused = subprocess.run([executable, "plot", *typo], capture_output=True, text=True, cwd=tmp_path)
        assert (refused.returncode, refused.stderr) == (2, line + "\n")


@pytest.mark.parametrize("line", [CASE_LINE.replace(" ", "\t"),
                                  "  " + CASE_LINE.replace(" ", " \t ") + "\t"])
def test_case_texts_are_apart_by_spaces_and_tabs(line):
    from fragtraj import plot_command
    (one,) = plot_command._cases(argparse.Namespace(case=[line], set=[]))
    assert [one[name] for name in fragtraj.ENTRY_NAMES] == CASE_LINE.split(" ")


@pytest.mark.parametrize("args, words", [
    (["pie", "--case", CASE_LINE, "-o", "x.png"], 'unknown kind "pie"'),
    (["trajectory", "--case", CASE_LINE, "-o", "x.gif"], ".svg, .png or .pdf"),
    (["trajectory", "--case", "0 0 45"], "-o"),
    (["trajectory", "--case", "0 0 45", "-o", "x.png"], "fourteen entries"),
    # Other white space does not part texts, as on the command line.
    (["trajectory", "--case", CASE_LINE.replace(" 800 ", "\v800\xa0"), "-o", "x.png"],
     "fourteen entries, got 12"),
    (["trajectory", "--case", CASE_LINE.replace("800", "8OO"), "-o", "x.png"], "'8OO'"),
    (["range_vs_angle", "--curve", "RESULTS", "-o", "x.png"], "no column 'angle'"),
    (["range_vs_angle", "--curve", "/dev/zero", "-o", "x.png"],
     "/dev/zero:1: a line longer than 1048576 characters"),
    (["trajectory", "--case", CASE_LINE, "--width", "100000", "-o", "x.png"], "50 to 10000 pixels"),
    (["range_table", "--results", "RESULTS", "--x", "mass", "--y", "speed", "-o", "x.png"],
     "no column 'mass'"),
    (["field_map", "--summary", "RESULTS", "--rings", "RESULTS", "-o", "x.png"],
     "not a field summary (it is no JSON object)"),
    (["field_map", "--field", "FIELD", "--extent", "-5", "-o", "x.png"], "positive distance"),
    (["range_table", "--case", CASE_LINE, "--grid", "mass=.001:.1:3000", "--grid",
      "speed=200:1000:3000", "-o", "x.png"], "at most 1000 values an axis"),
])
def test_bad_inputs_are_one_line_and_status_2(tmp_path, args, words, request):
    results = tmp_path / "results.csv"
    results.write_text("id,range\na,1\n")
    args = [str(results) if a == "RESULTS" else a for a in args]
    if "FIELD" in args:
        args = [str(request.getfixturevalue("field_outputs")) if a == "FIELD" else a
                for a in args]
    args = [str(tmp_path / a) if a in ("x.png", "x.gif") else a for a in args]
    result = command(*args)
    assert result.returncode == 2
    assert result.stderr.count("\n") == 1 and words in result.stderr, result.stderr
    assert not any(name.startswith("x.") for name in os.listdir(tmp_path))


def test_mach_falls_through_mach_one_where_the_drag_law_puts_it():
    """A flat throw from 50 m, slowed by drag alone at first: along the path
    dM/ds = -k f(M) M, so it falls to Mach 1 after s = ∫ dM / (k f(M) M) from
    1 to M0, ln(M0)/k without a table: worked out here by quadrature."""
    table = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "sphere_drag.csv")
    points = np.genfromtxt(table, delimiter=",", names=True)
    c = case(launch_y="50", angle="0", speed="1020", humidity="0", form_coefficient=".885")
    ax = plot.mach(c, drag=table).axes[0]
    kelvin = 288.15 - 0.006328 * 50  # the virtual temperature at 50 m, dry air
    mach0 = 1020 / np.sqrt(1.4 * 287.05 * kelvin)
    bc = float(fragtraj.run(**c).ballistic_coefficient)
    k = bc * 2.7189e-4 * (kelvin / 288.15) ** 4.4
    machs = np.linspace(1, mach0, 20001)
    expected = {}
    for gid, factor in (("mach0 no table", np.ones_like(machs)),
                        ("mach0", np.interp(machs, points["mach"], points["factor"]))):
        expected[gid] = np.trapz(1 / (k * factor * machs), machs)
        (line,) = by_gid(ax, gid)
        assert line.get_ydata()[0] == pytest.approx(mach0, rel=1e-7)  # 288.15 K is a single
        crossing = [x for x, y in marked_points(ax) if y == 1 and line.get_color() == "#0072B2"]
        assert min(abs(x - expected[gid]) for x in crossing) < 1e-4 * expected[gid], (gid, crossing)
        assert f"below Mach 1 from {expected[gid]:.1f} m" in line.get_label()
    assert expected["mach0 no table"] == pytest.approx(np.log(mach0) / k, rel=1e-6)
    assert ax.get_xlabel() == "ground distance [m]"
    assert [line.get_ydata()[0] for line in ax.lines if line.get_linestyle() == ":"] == [1]

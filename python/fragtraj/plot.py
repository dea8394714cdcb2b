"""Pictures of trajectories, range curves, envelopes, fields and range tables.

Each function returns a matplotlib ``Figure`` (a notebook shows it; restyle it
as you like). Axes are labelled in the entries' units; the key figures are
printed on the picture; colours are the Okabe-Ito set, safe for colour-blind
readers. Inputs are cases (mappings of entries) or what the commands and the
package's searches produce.
"""

import math

import numpy as np

from . import _plot_data as data
from ._api import ENTRY_NAMES, table
from ._plot_data import PlotInputError
from ._worstcase import MaxRangeResult, maxrange

__all__ = ["PlotInputError", "envelope", "field_map", "range_table", "range_vs_angle",
           "trajectory"]

# Okabe & Ito's colours, distinguishable with every common colour-vision deficiency.
COLOURS = ["#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#000000"]
G = 9.80665  # m/s², the gravity of the vacuum parabola

_STYLE = {"font.size": 11, "axes.titlesize": 12, "axes.labelsize": 11,
          "axes.spines.top": False, "axes.spines.right": False, "axes.grid": True,
          "grid.alpha": 0.3, "legend.frameon": False}


def _figure(size=(8, 5)):
    from matplotlib.figure import Figure  # no pyplot: no global figure, no backend needed

    import matplotlib
    with matplotlib.rc_context(_STYLE):
        figure = Figure(figsize=size, layout="constrained")
        ax = figure.add_subplot()
    return figure, ax


def _side(x, low, high):
    """Where a mark's label goes so that it stays inside the axes: centred on
    the mark, or beside it near either end of the span LOW to HIGH."""
    where = (x - low) / (high - low) if high > low else 0.5
    return "left" if where < 0.15 else "right" if where > 0.85 else "center"


def _mark(ax, x, y, text, colour, offset, side="center"):
    ax.plot([x], [y], marker="o", color=colour, markersize=6, linestyle="none", zorder=5)
    offset = (offset[0] + {"left": 6, "center": 0, "right": -6}[side], offset[1])
    ax.annotate(text, (x, y), xytext=offset, textcoords="offset points", fontsize=9,
                color=colour, ha=side,
                bbox={"boxstyle": "round,pad=0.2", "fc": "white", "ec": "none", "alpha": 0.8})


def trajectory(cases, *, equal_aspect=False, every=1, title=None):
    """Height against ground distance for one or more cases, overlaid.

    Parameters
    ----------
    cases : mapping, TableResult, or a list of them
        Cases by their entries (an ``id`` labels the line; else the entries in
        which the cases differ do), or paths from ``fragtraj.table``.
    equal_aspect : bool, default False
        One metre up as long as one metre along.
    every : int, default 1
        Draw every ``every``-th step (and always the first, the vertex, the last).
    title : str, optional

    Returns
    -------
    matplotlib.figure.Figure
        One line per case, from the launch point through the ``table`` rows
        (``ground_x``, ``y``), with the vertex and the impact (the report's
        range at height 0) marked and labelled.
    """
    if isinstance(cases, (dict, data.TableResult)) or hasattr(cases, "keys"):
        cases = [cases]
    cases = list(cases)
    if not cases:
        raise PlotInputError("no case to draw")
    tables = any(isinstance(c, data.TableResult) for c in cases)
    labels = [None] * len(cases) if tables else data.case_labels(cases)
    figure, ax = _figure()
    paths = data.paths_of(cases, every)
    single = len(paths) == 1
    lowest = 0.0
    for index, ((entries, path), label) in enumerate(zip(paths, labels)):
        rows, result = path
        colour = COLOURS[index % len(COLOURS)]
        start = ([float(result.entries["launch_x"])], [float(result.entries["launch_y"])])
        lowest = min(lowest, start[1][0])
        if result.status != "stopped":
            figures = (f"range {result.range!s} m, {result.time_of_flight!s} s; "
                       f"vertex ({result.vertex_x!s}, {result.vertex_y!s}) m")
            label = figures if label is None else f"{label}: {figures}"
        ax.plot(np.concatenate([start[0], rows["ground_x"]]),
                np.concatenate([start[1], rows["y"]]), color=colour, linewidth=1.8,
                label=label, gid=f"path{index}")
        if result.status == "stopped":
            continue
        vertex = (float(result.vertex_x), float(result.vertex_y))
        impact = (float(result.range), 0.0)
        if single:  # one path leaves room to print the figures beside the marks
            span = (min(start[0][0], impact[0]), max(start[0][0], impact[0]))
            _mark(ax, *vertex, f"vertex ({result.vertex_x!s} m, {result.vertex_y!s} m)",
                  colour, (0, 8), _side(vertex[0], *span))
            _mark(ax, *impact, f"impact {result.range!s} m\n{result.time_of_flight!s} s, "
                  f"{result.terminal_speed!s} m/s", colour, (0, 12), _side(impact[0], *span))
        else:
            ax.plot(*zip(vertex, impact), marker="o", color=colour, linestyle="none",
                    markersize=6, zorder=5)
    ax.axhline(0, color="0.4", linewidth=0.8, zorder=0)
    ax.set_xlabel("ground distance [m]")
    ax.set_ylabel("height [m]")
    # The last step ends below ground; the report carries it up to height 0.
    top = ax.get_ylim()[1]
    ax.set_ylim(bottom=lowest - 0.03 * top, top=top * (1.25 if single else 1.05))
    if equal_aspect:
        ax.set_aspect("equal", adjustable="datalim")
    if not single:
        ax.legend(loc="upper left", bbox_to_anchor=(0, -0.13), fontsize=9)
    ax.set_title(title or "Trajectory")
    return figure


def range_vs_angle(source, *, second=None, title=None):
    """The range against the departure angle, with the maximum marked.

    Parameters
    ----------
    source : mapping, MaxRangeResult, curve columns, or str
        A case (searched with ``fragtraj.maxrange``), a ``MaxRangeResult``, a
        mapping or structured array of curve columns (``angle``, ``range``, ...),
        or the path of a ``maxrange --curve`` CSV file.
    second : {"time_of_flight", "impact_energy", "terminal_speed"}, optional
        A second quantity on a right-hand axis.
    title : str, optional

    Returns
    -------
    matplotlib.figure.Figure
        The curve over the angles whose runs landed; the best angle and the
        maximum range as ``maxrange`` found them (else the best scanned point)
        marked and printed.
    """
    curve, best_angle, max_range = data.curve_of(source)
    angle = np.asarray(curve["angle"], float)
    reach = np.asarray(curve["range"], float)
    landed = data.counted(curve)
    if not landed.any():
        raise PlotInputError("no scanned angle landed: there is no range to draw")
    if best_angle is None:
        best = np.flatnonzero(landed)[np.argmax(reach[landed])]
        best_angle, max_range = angle[best], reach[best]
    figure, ax = _figure()
    ax.plot(angle[landed], reach[landed], color=COLOURS[0], linewidth=1.8, gid="range",
            label="range")
    ax.axvline(best_angle, color=COLOURS[1], linewidth=0.8, linestyle=":")
    _mark(ax, best_angle, max_range, f"maximum {max_range:.2f} m at {best_angle:.2f}°",
          COLOURS[1], (0, 10), _side(best_angle, angle.min(), angle.max()))
    ax.set_xlabel("departure angle [degrees]")
    ax.set_ylabel("horizontal range [m]", color=COLOURS[0])
    ax.set_xlim(angle.min(), angle.max())
    ax.set_ylim(bottom=0, top=max_range * 1.12)
    units = {"time_of_flight": "time of flight [s]", "impact_energy": "impact energy [J]",
             "terminal_speed": "terminal speed [m/s]"}
    if second is not None:
        if second not in units:
            raise PlotInputError(f"second must be one of {', '.join(units)}, not {second!r}")
        other = ax.twinx()
        other.plot(angle[landed], np.asarray(curve[second], float)[landed], color=COLOURS[2],
                   linewidth=1.4, linestyle="--", gid=second)
        other.set_ylabel(units[second], color=COLOURS[2])
        other.grid(False)
        other.spines["right"].set_visible(True)
        other.set_ylim(bottom=0)
    ax.set_title(title or "Range against departure angle")
    return figure


def envelope(source, *, vacuum=False, every=5, title=None):
    """The scanned paths faint, their safety envelope bold.

    Parameters
    ----------
    source : mapping or MaxRangeResult
        A case (searched with ``fragtraj.maxrange(envelope=True)``), or a
        ``MaxRangeResult`` with an envelope; its scanned paths are drawn from
        ``fragtraj.table``.
    vacuum : bool, default False
        Also draw the vacuum safety parabola y = h + v²/(2g) − g·x²/(2v²) of the
        case's speed v and launch height h, for comparison.
    every : int, default 5
        Draw every ``every``-th step of the faint paths.
    title : str, optional

    Returns
    -------
    matplotlib.figure.Figure
        The envelope as a step line over its bins (``from``, ``to``, ``height``).
    """
    if isinstance(source, MaxRangeResult):
        search = source
        if search.result is None:
            raise PlotInputError("the search found no landed path")
        entries = {name: search.result.entries[name] for name in ENTRY_NAMES}
    else:
        entries, _ = data.split_case(source)
        search = maxrange(**entries, envelope=True)
    if search.envelope is None or len(search.envelope) == 0:
        raise PlotInputError("no envelope: search with envelope=True")
    figure, ax = _figure()
    for angle in search.curve["angle"][data.counted(search.curve)]:  # the envelope's paths
        rows, result = table(**{**entries, "angle": angle}, every=every)
        ax.plot(np.concatenate([[result.entries["launch_x"]], rows["ground_x"]]),
                np.concatenate([[result.entries["launch_y"]], rows["y"]]),
                color=COLOURS[5], linewidth=0.6, alpha=0.45, gid="scanned")
    bins = search.envelope
    x = np.column_stack([bins["from"], bins["to"]]).ravel()
    y = np.repeat(bins["height"], 2)
    ax.plot(x, y, color=COLOURS[0], linewidth=2.4, gid="envelope", label="envelope")
    peak = int(np.nanargmax(bins["height"]))
    span = (float(bins["from"][0]), float(bins["to"][-1]))
    _mark(ax, float(bins["from"][peak]), float(bins["height"][peak]),
          f"highest {bins['height'][peak]:.1f} m", COLOURS[0], (0, 8),
          _side(float(bins["from"][peak]), *span))
    _mark(ax, float(search.max_range), 0.0,
          f"farthest {search.max_range:.2f} m at {search.best_angle:.2f}°", COLOURS[1], (0, 6),
          _side(float(search.max_range), *span))
    if vacuum:
        v, h = float(search.result.entries["speed"]), float(search.result.entries["launch_y"])
        x0 = float(search.result.entries["launch_x"])
        reach = v / G * math.sqrt(v * v + 2 * G * h)
        xs = np.linspace(0, reach, 400)
        ax.plot(x0 + xs, h + v * v / (2 * G) - G * xs**2 / (2 * v * v), color=COLOURS[1],
                linewidth=1.2, linestyle="--", gid="vacuum", label="vacuum safety parabola")
    ax.axhline(0, color="0.4", linewidth=0.8, zorder=0)
    ax.set_xlabel("ground distance [m]")
    ax.set_ylabel("height [m]")
    ax.set_ylim(bottom=0)
    ax.set_xlim(left=min(0.0, ax.get_xlim()[0]))
    ax.legend(loc="upper right")
    ax.set_title(title or f"Safety envelope of {len(search.curve)} scanned angles")
    return figure


def _default_extent(summary, cells):
    """The radius a field map shows by default, m: four times the upper end of
    the HFD's interval, so that the HFD circle, its band and the fall of the
    density beyond them are all in view; without an HFD, the 99th percentile of
    the distances, else the outermost cell with a hazardous fragment. Not far
    beyond the farthest fragment."""
    hfd = summary["hfd"]
    high = max(hfd.get("high", 0) or 0, hfd.get("distance", 0) or 0)
    if high > 0:
        radius = 4 * high
    else:
        p99 = (summary.get("distance_percentiles") or {}).get("99")
        hazardous = cells["outer"][cells["hazardous_density"] > 0]
        radius = (p99["to"] if p99 else 0) or (hazardous.max() if hazardous.size else 0) \
            or float(cells["outer"].max(initial=0)) or 1.0
    farthest = summary.get("max_distance")
    if farthest and farthest * 1.05 < radius:
        radius = max(1.05 * farthest, 1.15 * high)
    return float(radius)


def _annular_sector(inner, outer, bearing_from, bearing_to):
    """The outline of a ring-and-sector cell in (east, north), bearings
    clockwise from north; arcs in steps of at most 2 degrees."""
    steps = max(2, math.ceil((bearing_to - bearing_from) / 2) + 1)
    bearing = np.radians(np.linspace(bearing_from, bearing_to, steps))
    east, north = np.sin(bearing), np.cos(bearing)
    return np.concatenate([np.column_stack([outer * east, outer * north]),
                           np.column_stack([inner * east, inner * north])[::-1]])


def _whole(value):
    """A count with thin spaces between the thousands."""
    return f"{value:,.0f}".replace(",", "\u2009")


def _metres(value):
    return _whole(value) if value >= 100 else f"{value:g}"


def _field_figures(summary):
    """The key figures of a field summary, a line each."""
    counts = summary.get("counts", {})
    lines = []
    if "hazardous" in counts and "flown" in counts:
        line = (f"{_whole(counts['hazardous'])} of {_whole(counts['flown'])} flown fragments "
                "land with at least 79 J")
        if "fragments_real" in summary and "weight" in summary:
            line += (f": about {_whole(counts['hazardous'] * summary['weight'])} of the "
                     f"{_whole(summary['fragments_real'])} real ones")
        lines.append(line)
    facts = []
    whole = summary.get("hfd_whole_rings", {}).get("distance")
    if whole is not None:
        facts.append(f"HFD over whole rings {_metres(whole)} m")
    percentiles = summary.get("distance_percentiles") or {}
    if percentiles:
        facts.append("all fragments within " + ", ".join(
            f"{_metres(b['to'])} m ({p} %)" for p, b in percentiles.items()))
    if facts:
        lines.append("; ".join(facts))
    lines += [f"warning: {w}" for w in summary.get("warnings", [])]
    return lines


def field_map(summary, rings=None, *, extent=None, title=None):
    """Where the hazardous fragments fall: density by ring and sector, as a map.

    Parameters
    ----------
    summary : FieldResult, dict, str
        A ``fragtraj.field`` result, or ``summary.json`` (parsed, as text, or
        its path).
    rings : columns or str, optional
        ``rings.csv`` (columns, text or path); not needed with a FieldResult.
    extent : float, optional
        The radius shown around the source, m. By default four times the upper
        end of the HFD's 95 % interval (without an HFD, the 99th percentile of
        the distances), and not far beyond the farthest fragment.
    title : str, optional

    Returns
    -------
    matplotlib.figure.Figure
        A map north up, metres east and north of the source alike: each cell
        holding a hazardous fragment filled by its density in fragments per m²
        (log colour scale, the limit of one per 55.7 m² marked on it), the HFD
        as a circle with its 95 % interval as a band, the farthest fragment's
        distance as a dashed circle (stated in the legend when off the map), and
        the key figures of the summary printed below.
    """
    summary, cells = data.field_of(summary, rings)
    hfd = _Hfd.of(summary)
    limit = summary.get("hazard", {}).get("limit_per_m2", 1 / 55.7)
    radius = _map_radius(summary, cells, extent)
    figure, ax, notes = _map_layout()
    norm = _density_norm(cells["hazardous_density"], limit)
    _draw_density(ax, cells, norm)
    _draw_hfd(ax, hfd)
    _draw_farthest(ax, summary.get("max_distance"), radius)
    _frame_map(ax, radius)
    _density_bar(figure, ax, norm, limit)
    _write_notes(notes, ax, summary)
    ax.set_title(title or hfd.title())
    return figure


# The field map's look, tuned by eye at its default size of 8 x 7.5 inches.
_MAP_SIZE = (8, 7.5)
_MAP_TO_NOTES = (4.6, 1)  # heights of the map's row and of the notes' row below
_DENSITY_COLOURS = "viridis"
_HFD_COLOUR = COLOURS[1]
_BAR_PLACE = [1.13, 0.0, 0.04, 0.8]  # the colour bar, in the map's axes fractions


class _Hfd:
    """The summary's hazardous fragment distance and its 95 % interval, m."""

    def __init__(self, distance, low, high):
        self.distance, self.low, self.high = distance, low, high

    @classmethod
    def of(cls, summary):
        hfd = summary["hfd"]
        return cls(*(float(hfd.get(k, 0) or 0) for k in ("distance", "low", "high")))

    def title(self):
        if self.distance <= 0:
            return "HFD 0 m: no place reaches one hazardous fragment per 55.7 m²"
        return (f"Hazardous fragment distance {_metres(self.distance)} m "
                f"(95 %: {_metres(self.low)}–{_metres(self.high)} m)")


def _map_radius(summary, cells, extent):
    """The radius shown: EXTENT when given (a positive distance), else the default."""
    if extent is None:
        return _default_extent(summary, cells)
    radius = float(extent)
    if not 0 < radius < math.inf:
        raise PlotInputError(f"the extent must be a positive distance in m, not {extent!r}")
    return radius


def _map_layout():
    """The figure with the map's axes above and the notes' axes below."""
    import matplotlib
    from matplotlib.figure import Figure

    with matplotlib.rc_context(_STYLE):
        figure = Figure(figsize=_MAP_SIZE, layout="constrained")
        rows = figure.add_gridspec(2, 1, height_ratios=_MAP_TO_NOTES)
        ax = figure.add_subplot(rows[0])
        notes = figure.add_subplot(rows[1])
    notes.axis("off")
    ax.grid(False)
    return figure, ax, notes


def _density_norm(density, limit):
    """A log scale over the densities met that always spans a decade either
    side of the limit, so that the limit is on the bar."""
    from matplotlib.colors import LogNorm

    positive = density[density > 0]
    return LogNorm(vmin=min(positive.min(), limit / 10) if positive.size else limit / 10,
                   vmax=max(positive.max(), limit * 10) if positive.size else limit * 10)


def _draw_density(ax, cells, norm):
    """Each cell that holds a hazardous fragment, filled by its density."""
    from matplotlib.collections import PolyCollection

    density = cells["hazardous_density"]
    shown = density > 0
    # Filled cells only, not smoothed: edge lines, or the seams smoothing
    # leaves between neighbours, would cover the map in rings of outlines.
    polygons = [_annular_sector(*cell) for cell in
                zip(cells["inner"][shown], cells["outer"][shown], cells["bearing_from"][shown],
                    cells["bearing_to"][shown])]
    ax.add_collection(PolyCollection(polygons, array=density[shown], cmap=_DENSITY_COLOURS,
                                     norm=norm, linewidths=0, edgecolors="none",
                                     antialiased=False, gid="density", zorder=1))


def _draw_hfd(ax, hfd):
    """The HFD's 95 % interval as a hatched band between dashed circles, and
    the HFD as a bold circle with its label."""
    from matplotlib.patches import Annulus, Circle

    if hfd.high > 0 and hfd.high > hfd.low:
        band = {"facecolor": (1, 1, 1, 0.45), "edgecolor": _HFD_COLOUR, "linewidth": 0,
                "hatch": "///", "zorder": 3, "gid": "hfd_band",
                "label": f"95 % interval of the HFD {_metres(hfd.low)}–{_metres(hfd.high)} m"}
        # From the source out, the band has no hole (an annulus cannot be that wide).
        ax.add_patch(Annulus((0, 0), hfd.high, hfd.high - hfd.low, **band) if hfd.low > 0
                     else Circle((0, 0), hfd.high, **band))
        for r in (hfd.low, hfd.high):
            if r > 0:
                ax.add_patch(Circle((0, 0), r, fill=False, edgecolor=_HFD_COLOUR, linewidth=1,
                                    linestyle=(0, (3, 2)), zorder=4))
    if hfd.distance > 0:
        label = f"HFD {_metres(hfd.distance)} m"
        ax.add_patch(Circle((0, 0), hfd.distance, fill=False, edgecolor=_HFD_COLOUR,
                            linewidth=2.4, zorder=5, gid="hfd", label=label))
        # Up and to the right of the circle's north-east point, clear of the band.
        ax.annotate(label, (hfd.distance * math.sin(math.radians(45)),) * 2,
                    xytext=(14, 14), textcoords="offset points", fontsize=10,
                    fontweight="bold", color=_HFD_COLOUR, zorder=6,
                    arrowprops={"arrowstyle": "-", "color": _HFD_COLOUR, "linewidth": 1},
                    bbox={"boxstyle": "round,pad=0.25", "fc": "white", "ec": "none",
                          "alpha": 0.9})


def _draw_farthest(ax, farthest, radius):
    """The farthest fragment's distance as a dashed circle; the legend says
    when it lies beyond the map."""
    from matplotlib.patches import Circle

    if not farthest:
        return
    where = "" if farthest <= radius else ", beyond the map"
    ax.add_patch(Circle((0, 0), farthest, fill=False, edgecolor="0.15", linewidth=1.2,
                        linestyle="--", zorder=4, gid="max_distance",
                        label=f"farthest fragment {_metres(farthest)} m{where}"))


def _frame_map(ax, radius):
    """The source marked, north up, metres alike both ways, RADIUS around it."""
    ax.plot([0], [0], marker="+", color="black", markersize=10, linestyle="none", zorder=6)
    ax.set_xlim(-radius, radius)
    ax.set_ylim(-radius, radius)
    # The square map keeps to the colour bar's side so that the bar, which
    # hangs on it, stays inside the figure.
    ax.set_aspect("equal", anchor="E")
    ax.set_facecolor("white")
    for side in ("top", "right"):
        ax.spines[side].set_visible(True)
    ax.set_xlabel("east of the source [m]")
    ax.set_ylabel("north of the source [m]")


def _density_bar(figure, ax, norm, limit):
    """The colour bar, hung on the map itself so that it stays beside the
    square map whatever the figure's proportions: its numbers on the left,
    the limit marked on the right, where nothing else is."""
    from matplotlib.cm import ScalarMappable

    bar = figure.colorbar(ScalarMappable(norm=norm, cmap=_DENSITY_COLOURS),
                          cax=ax.inset_axes(_BAR_PLACE))
    bar.ax.yaxis.set_ticks_position("left")
    bar.ax.set_title("hazardous\nfragments\nper m²", fontsize=10, loc="left")
    bar.ax.axhline(limit, color=_HFD_COLOUR, linewidth=3)
    bar.ax.annotate("limit\n1 per\n55.7 m²", (1, limit), xycoords=bar.ax.get_yaxis_transform(),
                    xytext=(4, 0), textcoords="offset points", ha="left", va="center",
                    fontsize=9, color=_HFD_COLOUR, fontweight="bold")


def _write_notes(notes, ax, summary):
    """The map's legend and the summary's key figures in the row below; they
    wrap rather than squeeze the map."""
    handles, labels = ax.get_legend_handles_labels()
    legend = notes.legend(handles, labels, loc="upper left", ncols=3, fontsize=9,
                          handlelength=2.2, columnspacing=1.2, borderaxespad=0.2, borderpad=0.2)
    figures = notes.text(0.01, 0.58, "\n".join(_field_figures(summary)),
                         transform=notes.transAxes, ha="left", va="top", fontsize=9,
                         color="0.2", wrap=True, gid="key_figures")
    for note in (legend, figures):
        note.set_in_layout(False)


def range_table(source, *, x=None, y=None, value="max_range", contour=False, title=None):
    """A maximum-range grid as a labelled heat map (or contour plot).

    Parameters
    ----------
    source : dict or str
        ``fragtraj.maxrange_grid``'s columns, or the path of a CSV of
        ``maxrange --grid`` records.
    x, y : str, optional
        The entries on the two axes; by default the two the grid varies.
    value : str, default "max_range"
        The column shown (``best_angle`` works too).
    contour : bool, default False
        Filled contours instead of cells.
    title : str, optional

    Returns
    -------
    matplotlib.figure.Figure
        One cell per grid point, its value printed in it when the grid is small
        enough to read; log axes where the grid's values are spaced so.
    """
    from matplotlib.ticker import NullLocator

    if x is None or y is None:
        if isinstance(source, str):
            raise PlotInputError("name the grid's entries: x and y")
        x, y = data.grid_axes(source)
    xs, ys, grid = data.grid_of(source, x, y, value)
    figure, ax = _figure(size=(8, 6))
    ax.grid(False)

    def edges(values):
        if len(values) == 1:
            return np.array([values[0] * 0.9, values[0] * 1.1]), False
        ratios = values[1:] / values[:-1]
        logarithmic = bool(np.all(values > 0) and np.allclose(ratios, ratios[0], rtol=1e-3)
                           and ratios[0] > 1.5)
        points = np.log(values) if logarithmic else values
        middle = (points[1:] + points[:-1]) / 2
        out = np.concatenate([[2 * points[0] - middle[0]], middle, [2 * points[-1] - middle[-1]]])
        return (np.exp(out) if logarithmic else out), logarithmic

    x_edges, x_log = edges(xs)
    y_edges, y_log = edges(ys)
    label = {"max_range": "maximum range [m]", "best_angle": "best angle [degrees]"}.get(value,
                                                                                         value)
    if contour:
        shown = ax.contourf(xs, ys, grid, levels=12, cmap="viridis")
        ax.contour(xs, ys, grid, levels=shown.levels, colors="white", linewidths=0.4)
    else:
        shown = ax.pcolormesh(x_edges, y_edges, grid, cmap="viridis", shading="flat",
                              gid="cells")
        if grid.size <= 144:
            middle = np.nanmean(grid)
            for i, yv in enumerate(ys):
                for j, xv in enumerate(xs):
                    if np.isfinite(grid[i, j]):
                        ax.text(xv, yv, f"{grid[i, j]:.0f}", ha="center", va="center",
                                fontsize=8, color="black" if grid[i, j] > middle else "white")
    if x_log:
        ax.set_xscale("log")
    if y_log:
        ax.set_yscale("log")
    # A tick on each row and column of a small grid, so that every cell's
    # entries can be read off the axes (log axes would tick only the decades).
    for axis, values in ((ax.xaxis, xs), (ax.yaxis, ys)):
        if len(values) <= 12:
            axis.set_ticks(values, [f"{v:.0f}" if v == round(v) and abs(v) < 1e6 else
                                    f"{v:.3g}" for v in values])
            axis.set_minor_locator(NullLocator())
    units = {"mass": "mass [kg]", "speed": "departure speed [m/s]", "angle": "angle [degrees]",
             "form_coefficient": "form coefficient", "density": "density [kg/m³]",
             "launch_y": "launch height [m]", "range_wind": "range wind [m/s]"}
    ax.set_xlabel(units.get(x, x))
    ax.set_ylabel(units.get(y, y))
    ax.grid(False)
    figure.colorbar(shown, ax=ax).set_label(label)
    finite = grid[np.isfinite(grid)]
    ax.set_title(title or (f"Maximum range: {finite.min():.0f} to {finite.max():.0f} m"
                           if finite.size and value == "max_range" else label))
    return figure


"""Pictures of trajectories, range curves, envelopes, fields and range tables.

Each function returns a matplotlib ``Figure`` (a notebook shows it; restyle it
as you like). Axes are labelled in the entries' units, SI or, with
``units="us"``, US customary; the key figures are printed on the picture; colours are the Okabe-Ito set, safe for colour-blind
readers. Inputs are cases (mappings of entries) or what the commands and the
package's searches produce.
"""

import math

import numpy as np
from matplotlib.ticker import MaxNLocator

from . import _plot_data as data
from ._api import ENTRY_NAMES, table
from ._plot_data import PlotInputError
from . import units as _units
from ._worstcase import MaxRangeResult, maxrange
from ._density_plot import hazard_density  # noqa: F401  (one of the pictures)

__all__ = ["PlotInputError", "envelope", "field_map", "hazard_density", "range_table", "range_vs_angle",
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


def _axes(ax, size=(8, 5)):
    """(figure, axes) to draw into: AX and its figure when given (drawn in
    the caller's style), else a new figure in ours."""
    if ax is not None:
        return ax.get_figure(), ax
    return _figure(size)


def _legend_below(ax, **options):
    """The legend under the axes' tick labels and axis label, whatever the
    figure's size: placed in points below the axes, not in their fractions."""
    from matplotlib.transforms import ScaledTranslation

    lines = 1.6 * (_tick_size(ax.xaxis) + ax.xaxis.label.get_size()) / 72  # inches
    below = ax.transAxes + ScaledTranslation(0, -lines, ax.get_figure().dpi_scale_trans)
    return ax.legend(loc="upper left", bbox_to_anchor=(0, 0), bbox_transform=below,
                     fontsize=9, **options)


def _tick_size(axis):
    """The size of AXIS's tick labels in points (its label's, with no tick)."""
    ticks = axis.get_major_ticks()
    return ticks[0].label1.get_size() if ticks else axis.label.get_size()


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


def trajectory(cases, *, equal_aspect=False, every=1, title=None, ax=None, units="si"):
    """Height against ground distance for one or more cases, overlaid.

    Parameters
    ----------
    cases : mapping, TableResult, or a list of them
        Cases by their entries (an ``id`` labels the line; else the entries in
        which the cases differ do), or paths from ``fragtraj.table``.
    equal_aspect : bool, default False
        One unit of length up as long as one along.
    every : int, default 1
        Draw every ``every``-th step (and always the first, the vertex, the last).
    title : str, optional
    ax : matplotlib.axes.Axes, optional
        Draw into these axes; by default a new figure.
    units : {"si", "us"}
        The units of the axes and the figures: "us" for feet and ft/s.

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
    _units.checked(units)
    tables = any(isinstance(c, data.TableResult) for c in cases)
    labels = [None] * len(cases) if tables else data.case_labels(cases)
    figure, ax = _axes(ax)
    paths = data.paths_of(cases, every)
    single = len(paths) == 1
    lowest = 0.0
    for index, ((entries, path), label) in enumerate(zip(paths, labels)):
        rows, result = path
        colour = COLOURS[index % len(COLOURS)]
        start = _in([[result.entries["launch_x"]], [result.entries["launch_y"]]], "length", units)
        lowest = min(lowest, start[1][0])
        length = lambda value: _text(value, "length", units)  # noqa: E731
        if result.status != "stopped":
            figures = (f"range {length(result.range)}, {result.time_of_flight!s} s; "
                       f"vertex ({_number(result.vertex_x, 'length', units)}, "
                       f"{_number(result.vertex_y, 'length', units)}) {_units.unit('length', units)}")
            label = figures if label is None else f"{label}: {figures}"
        ax.plot(np.concatenate([start[0], _in(rows["ground_x"], "length", units)]),
                np.concatenate([start[1], _in(rows["y"], "length", units)]), color=colour,
                linewidth=1.8, label=label, gid=f"path{index}")
        if result.status == "stopped":
            continue
        vertex = tuple(_in([result.vertex_x, result.vertex_y], "length", units))
        impact = (float(_in(result.range, "length", units)), 0.0)
        if single:  # one path leaves room to print the figures beside the marks
            span = (min(start[0][0], impact[0]), max(start[0][0], impact[0]))
            _mark(ax, *vertex, f"vertex ({length(result.vertex_x)}, {length(result.vertex_y)})",
                  colour, (0, 8), _side(vertex[0], *span))
            _mark(ax, *impact, f"impact {length(result.range)}\n{result.time_of_flight!s} s, "
                  f"{_text(result.terminal_speed, 'speed', units)}", colour, (0, 12),
                  _side(impact[0], *span))
        else:
            ax.plot(*zip(vertex, impact), marker="o", color=colour, linestyle="none",
                    markersize=6, zorder=5)
    ax.axhline(0, color="0.4", linewidth=0.8, zorder=0)
    unit = _units.unit("length", units)
    ax.set_xlabel(f"ground distance [{unit}]")
    ax.set_ylabel(f"height [{unit}]")
    # The last step ends below ground; the report carries it up to height 0.
    top = ax.get_ylim()[1]
    ax.set_ylim(bottom=lowest - 0.03 * top, top=top * (1.25 if single else 1.05))
    if equal_aspect:
        ax.set_aspect("equal", adjustable="datalim")
    if not single:
        _legend_below(ax)
    ax.set_title(title or "Trajectory")
    return figure


def range_vs_angle(source, *, second=None, title=None, ax=None, units="si"):
    """The range against the departure angle, with the maximum marked.

    Parameters
    ----------
    source : mapping, MaxRangeResult, curve columns, str, or a list of them
        A case (searched with ``fragtraj.maxrange``), a ``MaxRangeResult``, a
        mapping or structured array of curve columns (``angle``, ``range``, ...),
        or the path of a ``maxrange --curve`` CSV file (a line per case in it,
        labelled by its ``id`` column, else by its record number).
    second : {"time_of_flight", "impact_energy", "terminal_speed"}, optional
        A second quantity on a right-hand axis, as points at the scanned angles.
    title : str, optional
    ax : matplotlib.axes.Axes, optional
        Draw into these axes; by default a new figure.
    units : {"si", "us"}
        The units of the ranges and the second quantity: "us" for feet,
        ft·lbf and ft/s.

    Returns
    -------
    matplotlib.figure.Figure
        A line per case through the angles whose runs count (landed, no fault,
        checked ok); the other runs with a range as marked points, keyed by why
        they do not count; the best angle and the maximum range as ``maxrange``
        found them (else the best counted point) marked and printed.
    """
    if second is not None and second not in _SECOND_UNITS:
        raise PlotInputError(f"second must be one of {', '.join(_SECOND_UNITS)}, "
                             f"not {second!r}")
    _units.checked(units)
    curves = data.curves_of(source)
    bests = [_best_of(curve) for curve in curves]
    figure, ax = _axes(ax)
    single = len(curves) == 1
    for index, (curve, (best_angle, max_range)) in enumerate(zip(curves, bests)):
        colour = COLOURS[index % len(COLOURS)]
        _draw_curve(ax, curve, colour, best_angle, max_range, single, units)
    angles = np.concatenate([np.asarray(c.columns["angle"], float) for c in curves])
    ax.set_xlabel("departure angle [degrees]")
    ax.set_ylabel(f"horizontal range [{_units.unit('length', units)}]",
                  color=COLOURS[0] if single else "black")
    ax.set_xlim(angles.min(), angles.max())
    ax.set_ylim(bottom=0, top=_in(max(m for _, m in bests), "length", units) * 1.12)
    if second is not None:
        _draw_second(ax.twinx(), curves, second, units)
    handles, labels = ax.get_legend_handles_labels()
    if len(handles) > (1 if single else 0):
        lines_first = sorted(range(len(handles)), key=lambda i: handles[i].get_gid() != "range")
        _legend_below(ax, handles=[handles[i] for i in lines_first],
                      labels=[labels[i] for i in lines_first])
    ax.set_title(title or "Range against departure angle")
    return figure


# The second quantities: (name on the axis, quantity of fragtraj.units or None for seconds).
_SECOND_UNITS = {"time_of_flight": ("time of flight", None), "impact_energy": ("impact energy", "energy"),
                 "terminal_speed": ("terminal speed", "speed")}
# Why a scanned run with a range does not count, and its mark.
_NOT_COUNTED = {"faulted": ("s", "met a fault"), "implausible": ("x", "checked implausible"),
                "unconverged": ("^", "checked unconverged"),
                "other": ("d", "not landed or not checked ok")}


def _best_of(curve):
    """(best angle, maximum range): maxrange's, else the best counted point."""
    if curve.best_angle is not None:
        return curve.best_angle, curve.max_range
    landed = data.counted(curve.columns)
    if not landed.any():
        name = f"{curve.label}: " if curve.label else ""
        raise PlotInputError(f"{name}no scanned angle landed: there is no range to draw")
    reach = np.asarray(curve.columns["range"], float)
    best = np.flatnonzero(landed)[np.argmax(reach[landed])]
    return float(np.asarray(curve.columns["angle"], float)[best]), float(reach[best])


def _why_not_counted(columns, counted):
    """The reason (a key of _NOT_COUNTED) per scanned angle that has a range
    but does not count; None for the others."""
    reach = np.asarray(columns["range"], float)
    names = columns.dtype.names if hasattr(columns, "dtype") else columns
    reasons = np.full(len(reach), None, dtype=object)
    shown = np.isfinite(reach) & ~counted
    for index in np.flatnonzero(shown):
        if "fault_count" in names and float(columns["fault_count"][index]) > 0:
            reasons[index] = "faulted"
        elif "check" in names and str(columns["check"][index]) in _NOT_COUNTED:
            reasons[index] = str(columns["check"][index])
        else:
            reasons[index] = "other"
    return reasons


def _draw_curve(ax, curve, colour, best_angle, max_range, single, units="si"):
    """One case's line through its counted angles (broken where an angle does
    not count), its other runs marked, its maximum marked."""
    angle = np.asarray(curve.columns["angle"], float)
    reach = _in(curve.columns["range"], "length", units)
    max_range = float(_in(max_range, "length", units))
    counted = data.counted(curve.columns)
    figures = f"maximum {max_range:.2f} {_units.unit('length', units)} at {best_angle:.2f}°"
    label = "range" if single else curve.label
    ax.plot(angle, np.where(counted, reach, np.nan), color=colour, linewidth=1.8, gid="range",
            label=label if single else f"{label}: {figures}")
    reasons = _why_not_counted(curve.columns, counted)
    taken = {text for text in ax.get_legend_handles_labels()[1]}
    for reason, (marker, words) in _NOT_COUNTED.items():
        where = reasons == reason
        if where.any():
            key = f"{words}: not counted"
            ax.plot(angle[where], reach[where], marker=marker, color=colour, markersize=6,
                    linestyle="none", gid=f"not_counted_{reason}",
                    label=None if key in taken else key)
    ax.axvline(best_angle, color=colour if not single else COLOURS[1], linewidth=0.8,
               linestyle=":")
    if single:
        _mark(ax, best_angle, max_range, figures, COLOURS[1], (0, 10),
              _side(best_angle, angle.min(), angle.max()))
    else:
        ax.plot([best_angle], [max_range], marker="o", color=colour, markersize=6,
                linestyle="none", zorder=5)


def _draw_second(ax, curves, second, units="si"):
    """The second quantity on AX, a right-hand axis, as points at the counted
    angles: the time of flight is the last step's time, a staircase over the
    angle that a line through the scanned angles would turn into a false
    zigzag. One curve in a colour of its own, several in their lines'."""
    single = len(curves) == 1
    name, quantity = _SECOND_UNITS[second]
    for index, curve in enumerate(curves):
        counted = data.counted(curve.columns)
        values = np.asarray(curve.columns[second], float)
        ax.plot(np.asarray(curve.columns["angle"], float)[counted],
                (values if quantity is None else _in(values, quantity, units))[counted],
                marker=".", markersize=4, color=COLOURS[2 if single else index % len(COLOURS)],
                linestyle="none", gid=second)
    unit = "s" if quantity is None else _units.unit(quantity, units)
    ax.set_ylabel(f"{name} [{unit}]", color=COLOURS[2] if single else "black")
    ax.grid(False)
    ax.spines["right"].set_visible(True)
    ax.set_ylim(bottom=0)


def envelope(source, *, vacuum=False, every=5, title=None, ax=None, units="si"):
    """The scanned paths faint, their safety envelope bold.

    Parameters
    ----------
    source : mapping or MaxRangeResult
        A case (searched with ``fragtraj.maxrange(envelope=True)``), or a
        ``MaxRangeResult`` with an envelope; its scanned paths are drawn from
        ``fragtraj.table``.
    vacuum : bool, default False
        Also draw, beside it on its own scale, the vacuum safety parabola
        y = h + v²/(2g) − g·x²/(2v²) of the case's speed v and launch height h,
        with the envelope in air inside it for comparison.
    every : int, default 5
        Draw every ``every``-th step of the faint paths.
    title : str, optional
    ax : matplotlib.axes.Axes, or a pair of them with ``vacuum``, optional
        Draw into these axes (with ``vacuum``, the envelope into the first and
        the parabola into the second); by default a new figure.
    units : {"si", "us"}
        The units of the axes and the figures: "us" for feet.

    Returns
    -------
    matplotlib.figure.Figure
        The envelope as a step line over its bins (``from``, ``to``, ``height``).
    """
    _units.checked(units)
    search, entries = _envelope_search(source)
    figure, ax, beside = _envelope_axes(ax, vacuum)
    scanned = search.curve["angle"][data.counted(search.curve)]
    for index, angle in enumerate(scanned):  # the envelope's paths at the scanned angles
        rows, result = table(**{**entries, "angle": angle}, every=every)
        ax.plot(_in(np.concatenate([[result.entries["launch_x"]], rows["ground_x"]]), "length", units),
                _in(np.concatenate([[result.entries["launch_y"]], rows["y"]]), "length", units),
                color=COLOURS[5], linewidth=0.6, alpha=0.45, gid="scanned",
                label=None if index else f"the {len(scanned)} scanned paths that count")
    x, y = (_in(values, "length", units) for values in _envelope_outline(search.envelope))
    ax.plot(x, y, color=COLOURS[0], linewidth=2.4, gid="envelope", label="envelope")
    near, far, height = (_in(search.envelope[name], "length", units) for name in ("from", "to", "height"))
    peak = int(np.nanargmax(height))
    span = (near[0], far[-1])
    farthest = float(_in(search.max_range, "length", units))
    unit = _units.unit("length", units)
    _mark(ax, near[peak], height[peak], f"highest {height[peak]:.1f} {unit}", COLOURS[0], (0, 8),
          _side(near[peak], *span))
    _mark(ax, farthest, 0.0, f"farthest {farthest:.2f} {unit} at {search.best_angle:.2f}°",
          COLOURS[1], (0, 6), _side(farthest, *span))
    _ground_frame(ax, units)
    angles = search.curve["angle"]
    ax.set_title(title or f"Safety envelope over {angles.min():g}–{angles.max():g}°")
    ax.legend(loc="upper right", fontsize=9)
    if beside is not None:
        _draw_vacuum(beside, search, x, y, units)
    return figure


def _envelope_search(source):
    """(the search with its envelope, the case's entries) of SOURCE."""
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
    return search, entries


def _envelope_axes(ax, vacuum):
    """(figure, the envelope's axes, the vacuum's axes or None)."""
    if ax is None:
        if not vacuum:
            return (*_figure(), None)
        figure, _ = _figure(size=(12, 5))
        figure.clear()
        left, right = figure.subplots(1, 2, gridspec_kw={"width_ratios": (1, 1)})
        return figure, left, right
    if not vacuum:
        return ax.get_figure(), ax, None
    try:
        left, right = ax
    except (TypeError, ValueError):
        raise PlotInputError("vacuum=True draws two panels: give ax a pair of axes") from None
    return left.get_figure(), left, right


def _envelope_outline(bins):
    """The bins' heights as a step line: each bin level from its near to its far end."""
    return (np.column_stack([bins["from"], bins["to"]]).ravel(), np.repeat(bins["height"], 2))


def _ground_frame(ax, units="si"):
    ax.axhline(0, color="0.4", linewidth=0.8, zorder=0)
    unit = _units.unit("length", units)
    ax.set_xlabel(f"ground distance [{unit}]")
    ax.set_ylabel(f"height [{unit}]")
    ax.set_ylim(bottom=0)
    ax.set_xlim(left=min(0.0, ax.get_xlim()[0]))


def _draw_vacuum(ax, search, x, y, units="si"):
    """The vacuum safety parabola on its own scale, the envelope in air
    (outline X, Y) filled inside it: drag takes most of the reach, and on one
    scale with the parabola the envelope would be a dot."""
    v, h = float(search.result.entries["speed"]), float(search.result.entries["launch_y"])
    x0 = float(search.result.entries["launch_x"])
    reach = v / G * math.sqrt(v * v + 2 * G * h)
    xs = np.linspace(0, reach, 400)
    top = h + v * v / (2 * G)
    ax.plot(_in(x0 + xs, "length", units), _in(top - G * xs**2 / (2 * v * v), "length", units),
            color=COLOURS[1], linewidth=1.8, gid="vacuum", label="vacuum safety parabola")
    ax.fill_between(x, y, color=COLOURS[0], alpha=0.6, linewidth=0, label="envelope in air",
                    gid="envelope_in_air")
    x0, reach, top = (float(_in(value, "length", units)) for value in (x0, reach, top))
    span = (x0, x0 + reach)
    unit = _units.unit("length", units)
    _mark(ax, x0, top, f"highest {_metres(top)} {unit}", COLOURS[1], (0, 8), _side(x0, *span))
    _mark(ax, x0 + reach, 0.0, f"farthest {_metres(reach)} {unit}", COLOURS[1], (0, 6),
          _side(x0 + reach, *span))
    _ground_frame(ax, units)
    ax.set_ylim(top=top * 1.12)
    ax.legend(loc="upper right", fontsize=9)
    ax.set_title("In vacuum, on its own scale")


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


def _length(metres, units="si"):
    """A length in UNITS with its unit, as the pictures' texts show it: whole
    from 100 up; a converted one below that to a tenth."""
    shown = _units.value(metres, "length", units)
    if units != "si" and shown < 100:
        shown = round(shown, 1)
    return f"{_metres(shown)} {_units.unit('length', units)}"


def _in(values, quantity, units):
    """SI data as drawn in UNITS: divided once by the size of the unit."""
    return np.asarray(values, float) / _units.factor(quantity, units)


def _number(value, quantity, units):
    """A figure's number: in SI its own shortest text, as the records print
    it; converted, to six significant digits."""
    return f"{value!s}" if units == "si" else _units.number(float(value), quantity, units)


def _text(value, quantity, units):
    """A figure with its unit."""
    return f"{_number(value, quantity, units)} {_units.unit(quantity, units)}"


def _area_text(square_metres, units="si"):
    return f"{_units.value(square_metres, 'area', units):g} {_units.unit('area', units)}"


def _lengths_along(axis, units):
    """AXIS, drawn in metres, with its ticks at round lengths of UNITS."""
    from matplotlib.ticker import FuncFormatter

    if units == "si":
        return
    factor = _units.METRES_PER_FOOT
    axis.set_major_locator(_ScaledLocator(axis.get_major_locator(), factor))
    axis.set_major_formatter(FuncFormatter(lambda x, _: f"{x / factor:g}"))


class _ScaledLocator(MaxNLocator):
    """The ticks of BASE laid out in units of FACTOR metres, placed in metres."""

    def __init__(self, base, factor):
        super().__init__()
        self.base, self.factor = base, factor

    def set_axis(self, axis):
        super().set_axis(axis)
        self.base.set_axis(axis)

    def __call__(self):
        low, high = self.axis.get_view_interval()
        return self.tick_values(low, high)

    def tick_values(self, vmin, vmax):
        return np.asarray(self.base.tick_values(vmin / self.factor, vmax / self.factor)) * self.factor


def _criterion(summary):
    """(energy in J, area in m²) of the summary's hazard criterion."""
    hazard = summary.get("hazard") or {}
    return float(hazard.get("energy_J", 79)), float(hazard.get("area_m2", 55.7))


def _field_figures(summary, units="si"):
    """The key figures of a field summary, a line each (a key's width)."""
    counts = summary.get("counts", {})
    lines = []
    if "hazardous" in counts and "flown" in counts:
        energy = _criterion(summary)[0]
        energy = f"{energy:g} J" if units == "si" else _units.energy(energy, units)
        line = (f"{_whole(counts['hazardous'])} of {_whole(counts['flown'])} flown fragments "
                f"land with at least {energy}")
        if "fragments_real" in summary and "weight" in summary:
            line += (f": about {_whole(counts['hazardous'] * summary['weight'])} of the "
                     f"{_whole(summary['fragments_real'])} real ones")
        lines.append(line)
    whole = summary.get("hfd_whole_rings", {}).get("distance")
    if whole is not None:
        lines.append(f"HFD over whole rings {_length(whole, units)}")
    # A field that placed no fragment has its percentiles null.
    percentiles = {p: b for p, b in (summary.get("distance_percentiles") or {}).items() if b}
    if percentiles:
        lines.append("all fragments within " + ", ".join(
            f"{_length(b['to'], units)} ({p} %)" for p, b in percentiles.items()))
    elif counts.get("flown"):
        lines.append("no fragment placed")
    lines += [f"warning: {w}" for w in summary.get("warnings", [])]
    return lines


def field_map(summary, rings=None, *, extent=None, hazard=None, title=None, ax=None,
              units="si"):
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
    hazard : str, optional
        Of a field flown with a list of hazard criteria, the one drawn (by its
        name); by default the first.
    title : str, optional
    ax : matplotlib.axes.Axes, optional
        Draw into these axes (the colour bar and the key go beside and below
        them); by default a new figure.
    units : {"si", "us"}
        The units of the axes, the densities and the texts: "us" for feet,
        fragments per ft² and ft·lbf (the data stay those of the files).

    Returns
    -------
    matplotlib.figure.Figure
        A map north up, metres east and north of the source alike: each cell
        holding a hazardous fragment filled by its density in fragments per m²
        (log colour scale, the limit of one per 55.7 m² marked on it; a cell
        that holds none in the grey at the bar's foot), the HFD as a circle
        with its 95 % interval as a band between dashed circles, the farthest fragment's
        distance as a dashed circle (stated in the key when off the map), and
        the key figures of the summary printed below the map with the key.
    """
    _units.checked(units)
    summary, cells = data.field_of(summary, rings, hazard)
    hfd = _Hfd.of(summary)
    energy, area = _criterion(summary)
    # The densities per unit area of UNITS, the geometry in metres.
    limit = _units.per_area(summary.get("hazard", {}).get("limit_per_m2", 1 / area), units)
    if units != "si":
        cells = {**cells, "hazardous_density": _units.per_area(1, units) * cells["hazardous_density"]}
    radius = _map_radius(summary, cells, extent)
    figure, ax = _axes(ax, _MAP_SIZE)
    ax.grid(False)
    norm = _density_norm(cells["hazardous_density"], limit)
    _draw_density(ax, cells, norm, radius)
    _draw_hfd(ax, hfd, units)
    _draw_places(ax, [(p["east"], p["north"], p["name"]) for p in summary.get("exposures") or []
                      if math.hypot(p["east"], p["north"]) <= radius])
    _draw_farthest(ax, summary.get("max_distance"), radius, units)
    _frame_map(ax, radius, units)
    _density_bar(figure, ax, norm, limit, area, units)
    _write_key(ax, summary, units)
    criterion = f"{summary['criterion']}: " if "criterion" in summary else ""
    ax.set_title(title or criterion + hfd.title(area, units))
    return figure


# The field map's look, tuned by eye at its default size of 7.5 x 7.5 inches.
_MAP_SIZE = (7.5, 7.5)
_DENSITY_COLOURS = "viridis"
_EMPTY_COLOUR = "#e4e4e4"  # a cell with no hazardous fragment, and the bar's foot
_HFD_COLOUR = COLOURS[1]
# The colour bar right of the map: the gap (room for its numbers) and its
# width in points, its height a share of the map's.
_BAR_GAP, _BAR_WIDTH, _BAR_SHARE = 42, 14, 0.8
_KEY_COLUMNS, _KEY_LINE = 2, 96 # the key's entries side by side; characters a figures line


class _Hfd:
    """The summary's hazardous fragment distance and its 95 % interval, m."""

    def __init__(self, distance, low, high):
        self.distance, self.low, self.high = distance, low, high

    @classmethod
    def of(cls, summary):
        hfd = summary["hfd"]
        return cls(*(float(hfd.get(k, 0) or 0) for k in ("distance", "low", "high")))

    def title(self, area, units="si"):
        if self.distance <= 0:
            return (f"HFD {_length(0, units)}: no place reaches one hazardous fragment per "
                    f"{_area_text(area, units)}")
        return (f"Hazardous fragment distance {_length(self.distance, units)} "
                f"(95 %: {_interval(self, units)})")


def _map_radius(summary, cells, extent):
    """The radius shown: EXTENT when given (a positive distance), else the default."""
    if extent is None:
        return _default_extent(summary, cells)
    radius = float(extent)
    if not 0 < radius < math.inf:
        raise PlotInputError(f"the extent must be a positive distance in m, not {extent!r}")
    return radius


class _LabelRoomLocator(MaxNLocator):
    """Round ticks no closer than their labels are wide, and a gap, along the
    axis ALONG whose labels are SIZE points: the map's numbers never touch,
    whatever its extent or size. Both axes of the square map take the x
    axis's spacing, so that they match."""

    _DIGIT, _MINUS, _GAP = 0.64, 0.84, 1.5  # widths in font sizes, generously

    def __init__(self, along, size):
        super().__init__(steps=[1, 2, 2.5, 5, 10])
        self._along, self._size = along, size

    def __call__(self):
        low, high = self._along.get_view_interval()
        axes = self._along.axes
        axes.apply_aspect()  # the map's drawn width, not its box's
        size = self._size * axes.figure.dpi / 72
        digits = len(f"{max(abs(low), abs(high)):.0f}") + 1  # and a decimal point
        widest = (digits * self._DIGIT + self._MINUS + self._GAP) * size
        self.set_params(nbins=max(1, int(axes.bbox.width // widest)))
        return super().__call__()


def _density_norm(density, limit):
    """A log scale over the densities met that always spans a decade either
    side of the limit, so that the limit is on the bar."""
    from matplotlib.colors import LogNorm

    positive = density[density > 0]
    return LogNorm(vmin=min(positive.min(), limit / 10) if positive.size else limit / 10,
                   vmax=max(positive.max(), limit * 10) if positive.size else limit * 10)


def _density_colours():
    """The colour scale, its colour below the least density the empty cells'
    (the bar shows it at its foot)."""
    import matplotlib

    return matplotlib.colormaps[_DENSITY_COLOURS].with_extremes(under=_EMPTY_COLOUR)


def _draw_density(ax, cells, norm, radius):
    """Each cell that holds a hazardous fragment filled by its density; each
    cell on the map that holds none in the bar's colour for none."""
    from matplotlib.collections import PolyCollection

    density = cells["hazardous_density"]
    # Filled cells only, not smoothed: edge lines, or the seams smoothing
    # leaves between neighbours, would cover the map in rings of outlines.
    def polygons(shown):
        return [_annular_sector(*cell) for cell in
                zip(cells["inner"][shown], cells["outer"][shown], cells["bearing_from"][shown],
                    cells["bearing_to"][shown])]
    empty = (density <= 0) & (cells["inner"] < radius * math.sqrt(2))
    ax.add_collection(PolyCollection(polygons(empty), facecolors=_EMPTY_COLOUR, linewidths=0,
                                     edgecolors="none", antialiased=False, gid="empty", zorder=1))
    ax.add_collection(PolyCollection(polygons(density > 0), array=density[density > 0],
                                     cmap=_density_colours(), norm=norm, linewidths=0,
                                     edgecolors="none", antialiased=False, gid="density", zorder=1))


_PLACE_COLOUR = COLOURS[6]


def _draw_places(ax, places):
    """The exposed places (x, y, name) as marked points with their names."""
    if not places:
        return
    x, y, names = zip(*places)
    ax.scatter(x, y, marker="D", s=28, color=_PLACE_COLOUR, edgecolors="white", linewidths=0.8,
               zorder=7, label="exposed place", gid="places")
    for px, py, name in places:
        ax.annotate(str(name), (px, py), xytext=(5, 4), textcoords="offset points", fontsize=8,
                    color=_PLACE_COLOUR, zorder=7, clip_on=True,
                    bbox={"boxstyle": "round,pad=0.15", "fc": (1, 1, 1, 0.7), "ec": "none"})


def _interval(hfd, units):
    """"30–40 m": the ends of the HFD's interval."""
    low = _length(hfd.low, units).rsplit(" ", 1)[0]
    return f"{low}–{_length(hfd.high, units)}"


def _draw_hfd(ax, hfd, units="si"):
    """The HFD's 95 % interval as a band between dashed circles, and the HFD
    as a bold circle with its label. The band has no fill: a veil or a
    hatching over it would change the colours of its cells, which then
    would match nothing on the bar."""
    from matplotlib.patches import Annulus, Circle

    if hfd.high > 0 and hfd.high > hfd.low:
        band = {"fill": False, "edgecolor": _HFD_COLOUR, "linewidth": 1,
                "linestyle": (0, (3, 2)), "zorder": 4, "gid": "hfd_band",
                "label": f"95 % interval of the HFD {_interval(hfd, units)}"}
        # From the source out, the band has no hole (an annulus cannot be that wide).
        ax.add_patch(Annulus((0, 0), hfd.high, hfd.high - hfd.low, **band) if hfd.low > 0
                     else Circle((0, 0), hfd.high, **band))
    if hfd.distance > 0:
        label = f"HFD {_length(hfd.distance, units)}"
        ax.add_patch(Circle((0, 0), hfd.distance, fill=False, edgecolor=_HFD_COLOUR,
                            linewidth=2.4, zorder=5, gid="hfd", label=label))
        # Up and to the right of the circle's north-east point, clear of the band.
        ax.annotate(label, (hfd.distance * math.sin(math.radians(45)),) * 2,
                    xytext=(14, 14), textcoords="offset points", fontsize=10,
                    fontweight="bold", color=_HFD_COLOUR, zorder=6,
                    arrowprops={"arrowstyle": "-", "color": _HFD_COLOUR, "linewidth": 1},
                    bbox={"boxstyle": "round,pad=0.25", "fc": "white", "ec": "none",
                          "alpha": 0.9})


def _draw_farthest(ax, farthest, radius, units="si"):
    """The farthest fragment's distance as a dashed circle; the legend says
    when it lies beyond the map."""
    from matplotlib.patches import Circle

    if not farthest:
        return
    where = "" if farthest <= radius else ", beyond the map"
    ax.add_patch(Circle((0, 0), farthest, fill=False, edgecolor="0.15", linewidth=1.2,
                        linestyle="--", zorder=4, gid="max_distance",
                        label=f"farthest fragment {_length(farthest, units)}{where}"))


def _frame_map(ax, radius, units="si"):
    """The source marked, north up, metres alike both ways, RADIUS around it."""
    ax.plot([0], [0], marker="+", color="black", markersize=10, linestyle="none", zorder=6)
    ax.set_xlim(-radius, radius)
    ax.set_ylim(-radius, radius)
    # The square map keeps to the colour bar's side so that the bar, which
    # hangs on it, stays inside the figure.
    ax.set_aspect("equal", anchor="C")
    size = _tick_size(ax.xaxis)
    for axis in (ax.xaxis, ax.yaxis):
        axis.set_major_locator(_LabelRoomLocator(ax.xaxis, size))
        _lengths_along(axis, units)
    ax.set_facecolor("white")
    for side in ("top", "right"):
        ax.spines[side].set_visible(True)
    unit = _units.unit("length", units)
    ax.set_xlabel(f"east of the source [{unit}]")
    ax.set_ylabel(f"north of the source [{unit}]")


def _density_bar(figure, ax, norm, limit, area, units="si"):
    """The colour bar, hung on the map itself so that it stays beside the
    square map whatever the figure's proportions: its numbers on the left,
    the limit marked on the right, where nothing else is."""
    from matplotlib.cm import ScalarMappable

    holder = ax.inset_axes([1, 0, 0.05, _BAR_SHARE])
    holder.set_axes_locator(_beside(ax))
    bar = figure.colorbar(ScalarMappable(norm=norm, cmap=_density_colours()), cax=holder,
                          extend="min", extendfrac=0.05)
    bar.ax.yaxis.set_ticks_position("left")
    # The foot's colour is the cells' that hold no hazardous fragment.
    bar.ax.annotate("none", (0, -0.025), xycoords="axes fraction", xytext=(-4, 0),
                    textcoords="offset points", ha="right", va="center", fontsize=9)
    bar.ax.set_title(f"hazardous\nfragments\nper {_units.unit('area', units)}", fontsize=10,
                     loc="left")
    bar.ax.axhline(limit, color=_HFD_COLOUR, linewidth=3)
    bar.ax.annotate(f"limit\n1 per\n{_area_text(area, units)}", (1, limit),
                    xycoords=bar.ax.get_yaxis_transform(), xytext=(4, 0),
                    textcoords="offset points", ha="left", va="center", fontsize=9,
                    color=_HFD_COLOUR, fontweight="bold")


def _beside(ax):
    """Where the colour bar goes, found at each drawing: right of the map as
    drawn (square, so narrower than its axes' box), a gap away in points, so
    that neither a small nor a large picture lets its numbers touch the map."""
    from matplotlib.transforms import Bbox

    def locate(bar_axes, renderer):
        ax.apply_aspect()
        box, points = ax.bbox, ax.get_figure().dpi / 72
        on_screen = Bbox.from_bounds(box.x1 + _BAR_GAP * points, box.y0, _BAR_WIDTH * points,
                                     box.height * _BAR_SHARE)
        return on_screen.transformed(bar_axes.get_figure().transSubfigure.inverted())
    return locate


def _write_key(ax, summary, units="si"):
    """The map's key and the summary's key figures above it, below the map:
    the layout makes room for both."""
    import textwrap

    handles, labels = ax.get_legend_handles_labels()
    figures = "\n".join(line for text in _field_figures(summary, units)
                         for line in textwrap.wrap(text, _KEY_LINE))
    legend = _legend_below(ax, handles=handles, labels=labels, ncols=_KEY_COLUMNS,
                           handlelength=2.2, columnspacing=1.2, title=figures or None,
                           title_fontsize=9, alignment="left")
    legend.get_title().set_color("0.2")
    legend.get_title().set_gid("key_figures")


def range_table(source, *, x=None, y=None, value="max_range", contour=False, title=None,
                ax=None, units="si"):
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
    ax : matplotlib.axes.Axes, optional
        Draw into these axes (the colour bar takes room from them); by default
        a new figure.
    units : {"si", "us"}
        The units of the ranges and of the entries on the axes: "us" for feet,
        ft/s, lb and lb/ft³ (temperatures and pressures stay in °C and mm Hg).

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
    _units.checked(units)
    xs, ys, grid = data.grid_of(source, x, y, value)
    xs, ys = (_entry_in(values, name, units) for values, name in ((xs, x), (ys, y)))
    grid = _in(grid, "length", units) if value == "max_range" else grid
    figure, ax = _axes(ax, size=(8, 6))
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
    label = {"max_range": f"maximum range [{_units.unit('length', units)}]",
             "best_angle": "best angle [degrees]"}.get(value, value)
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
            # Whole from 100 up (3281 ft/s, not 3.28e+03), so converted values read too.
            axis.set_ticks(values, [f"{v:.0f}" if (v == round(v) or abs(v) >= 100) and abs(v) < 1e6
                                    else f"{v:.3g}" for v in values])
            axis.set_minor_locator(NullLocator())
    ax.set_xlabel(_entry_label(x, units))
    ax.set_ylabel(_entry_label(y, units))
    ax.grid(False)
    figure.colorbar(shown, ax=ax).set_label(label)
    finite = grid[np.isfinite(grid)]
    ax.set_title(title or (f"Maximum range: {finite.min():.0f} to {finite.max():.0f} "
                           f"{_units.unit('length', units)}"
                           if finite.size and value == "max_range" else label))
    return figure



# The entries a range table's axes may take: (name on the axis, quantity of
# fragtraj.units, or the unit of one that stays as it is).
_ENTRIES = {"mass": ("mass", "mass"), "speed": ("departure speed", "speed"),
            "angle": ("angle", "[degrees]"), "form_coefficient": ("form coefficient", ""),
            "density": ("density", "density"), "launch_x": ("launch distance", "length"),
            "launch_y": ("launch height", "length"), "range_wind": ("range wind", "speed"),
            "cross_wind": ("cross wind", "speed"), "step": ("step", "length"),
            "air_temperature": ("air temperature", "[°C]"),
            "propellant_temperature": ("propellant temperature", "[°C]"),
            "pressure": ("pressure", "[mm Hg]"), "humidity": ("humidity", "")}


def _entry_in(values, name, units):
    quantity = _ENTRIES.get(name, (None, ""))[1]
    return _in(values, quantity, units) if quantity in _units.QUANTITIES else values


def _entry_label(name, units):
    if name not in _ENTRIES:
        return name
    words, quantity = _ENTRIES[name]
    unit = f"[{_units.unit(quantity, units)}]" if quantity in _units.QUANTITIES else quantity
    return f"{words} {unit}".rstrip()


def rings_map(rings_geojson, *, hazard=None, extent=None, title=None, ax=None, units="si"):
    """The map layer of a field with a site: ``rings.geojson`` drawn over its rings.

    Parameters
    ----------
    rings_geojson : dict or str
        ``rings.geojson`` as the field writes it (parsed, as text, or its path).
    hazard : str, optional
        With a ``hazards`` list, the criterion whose cells and circles are
        drawn; by default the first.
    extent : float, optional
        How far around the site the map reaches, as a multiple of the upper
        end of the HFD's interval (default 4); without an HFD, all the rings.
    title : str, optional
    ax : matplotlib.axes.Axes, optional
        Draw into these axes; by default a new figure.
    units : {"si", "us"}
        The units of the texts, the densities and the scale bar: "us" for
        feet and fragments per ft².

    Returns
    -------
    matplotlib.figure.Figure
        Longitude and latitude in degrees (WGS 84), metres alike both ways:
        every ring-and-sector cell outlined, those holding a hazardous
        fragment filled by their density (log scale), the HFD circle with its
        95 % interval's circles, the site, true north (and grid north when the
        description's bearings are grid bearings) and a scale bar in metres.
        The shapes are the file's own, not redrawn from the rings.
    """
    times = 4 if extent is None else extent
    if not 0 < times < math.inf:
        raise PlotInputError(f"the extent must be a positive multiple, not {extent!r}")
    _units.checked(units)
    layer = _MapLayer.read(rings_geojson, hazard)
    figure, ax = _axes(ax, _MAP_SIZE)
    ax.grid(False)
    per_area = _units.per_area(1, units)  # the densities per unit area of UNITS
    norm = _density_norm(per_area * np.array([c["properties"]["hazardous_density"] for c in layer.cells]),
                         per_area * layer.limit)
    _draw_layer_cells(ax, layer.cells, norm, per_area)
    _draw_layer_circles(ax, layer.circles, units)
    _draw_places(ax, [(*p["geometry"]["coordinates"], p["properties"]["name"]) for p in layer.places
                      if p.get("geometry")])
    _frame_layer(ax, layer, times, units)
    _density_bar(figure, ax, norm, per_area * layer.limit, 1 / layer.limit, units)
    _legend_below(ax, ncols=_KEY_COLUMNS, handlelength=2.2, columnspacing=1.2)
    site = layer.site["properties"]
    ax.set_title(title or f"{layer.hfd_title(units)} around {_degrees_text(site['latitude'], 'N', 'S')}, "
                          f"{_degrees_text(site['longitude'], 'E', 'W')}")
    return figure


class _MapLayer:
    """The site, one criterion's cells and HFD circles of a rings.geojson."""

    def __init__(self, site, cells, circles, limit, places=()):
        self.site, self.cells, self.circles, self.limit = site, cells, circles, limit
        self.places = list(places)

    @classmethod
    def read(cls, source, hazard):
        collection = _geojson_of(source)
        features = collection.get("features")
        if collection.get("type") != "FeatureCollection" or not isinstance(features, list):
            raise PlotInputError("not a rings map: no FeatureCollection of features")
        by_kind = {}
        for feature in features:
            kind = (feature.get("properties") or {}).get("kind")
            by_kind.setdefault(kind, []).append(feature)
        if len(by_kind.get("site", [])) != 1 or not by_kind.get("cell"):
            raise PlotInputError("not a rings map: it needs one site and its cells")
        names = list(dict.fromkeys(c["properties"].get("hazard") for c in by_kind["cell"]))
        if hazard is None:
            hazard = names[0]
        elif hazard not in names:
            raise PlotInputError(f"no criterion {hazard!r} on the map (it has "
                                 + ", ".join(repr(n) for n in names) + ")")
        own = lambda f: f["properties"].get("hazard") == hazard
        circles = {kind: next(filter(own, by_kind.get(kind, [])), None)
                   for kind in ("hfd", "hfd_low", "hfd_high")}
        area = (circles["hfd"] or {}).get("properties", {}).get("area_m2", 55.7)
        return cls(by_kind["site"][0], [c for c in by_kind["cell"] if own(c)], circles, 1 / area,
                   [p for p in by_kind.get("exposure", []) if own(p)])

    def radius(self, kind):
        circle = self.circles.get(kind)
        return float(circle["properties"]["radius"]) if circle else 0.0

    def hfd_title(self, units="si"):
        distance = self.radius("hfd")
        if distance <= 0:
            return f"HFD {_length(0, units)}"
        return (f"HFD {_length(distance, units)} (95 %: "
                f"{_interval(_Hfd(distance, self.radius('hfd_low'), self.radius('hfd_high')), units)})")


def _geojson_of(source):
    from collections.abc import Mapping

    if isinstance(source, Mapping):
        return source
    if not isinstance(source, str):
        raise PlotInputError(f"a rings map is a mapping, a GeoJSON text or a path, not "
                             f"{type(source).__name__}")
    from . import _input_files, _report_inputs
    name = "the rings map" if source.lstrip().startswith("{") else source
    try:
        if name == source:
            collection = _input_files.read_json_object(source, _input_files.MAX_MAP_BYTES,
                                                       "a rings map", numbers_only=False)
        else:
            collection = _input_files.json_object(source, "the rings map: ", "a rings map",
                                                  numbers_only=False)
        _report_inputs.check_map(collection, name)
    except (_input_files.InputFileError, _report_inputs.ReportInputError) as error:
        raise PlotInputError(str(error)) from None
    return collection


def _layer_path(geometry):
    """A polygon's rings as one path, holes and all."""
    from matplotlib.path import Path

    vertices, codes = [], []
    for ring in geometry["coordinates"]:
        vertices += ring
        codes += [Path.MOVETO] + [Path.LINETO] * (len(ring) - 2) + [Path.CLOSEPOLY]
    return Path(vertices, codes)


def _draw_layer_cells(ax, cells, norm, per_area=1.0):
    """Every cell outlined thinly (the rings and sectors), the hazardous ones
    filled by their density."""
    from matplotlib.collections import PatchCollection
    from matplotlib.patches import PathPatch

    patches = [PathPatch(_layer_path(c["geometry"])) for c in cells]
    density = per_area * np.array([c["properties"]["hazardous_density"] for c in cells])
    filled = density > 0
    ax.add_collection(PatchCollection([p for p, f in zip(patches, filled) if not f],
                                      facecolors=_EMPTY_COLOUR, linewidths=0, edgecolors="none",
                                      gid="empty", zorder=1))
    ax.add_collection(PatchCollection([p for p, f in zip(patches, filled) if f],
                                      array=density[filled], cmap=_density_colours(), norm=norm,
                                      linewidths=0, edgecolors="none", gid="density", zorder=1))
    ax.add_collection(PatchCollection(patches, facecolors="none", edgecolors="0.55",
                                      linewidths=0.4, gid="cells", zorder=2))


def _draw_layer_circles(ax, circles, units="si"):
    """The HFD's interval as dashed circles and the HFD as a bold one."""
    from matplotlib.patches import PathPatch

    radius = {k: _length(c["properties"]["radius"] if c else 0, units).rsplit(" ", 1)[0]
              for k, c in circles.items()}
    unit = _units.unit("length", units)
    dashed = {"linewidth": 1, "linestyle": (0, (3, 2))}
    for kind, style, label in (
            ("hfd_low", dashed, None),
            ("hfd_high", dashed, f"95 % interval of the HFD {radius['hfd_low']}–{radius['hfd_high']} {unit}"),
            ("hfd", {"linewidth": 2.4}, f"HFD {radius['hfd']} {unit}")):
        circle = circles.get(kind)
        if circle and circle.get("geometry"):
            ax.add_patch(PathPatch(_layer_path(circle["geometry"]), fill=False,
                                   edgecolor=_HFD_COLOUR, zorder=5, gid=kind, label=label, **style))


def _frame_layer(ax, layer, times, units="si"):
    """The site in the middle, TIMES the HFD's upper end around it (or every
    ring), metres alike east and north, true and grid north, a scale bar."""
    from matplotlib.ticker import FormatStrFormatter

    site = layer.site["geometry"]["coordinates"]
    ax.plot(*site, marker="+", color="black", markersize=12, linestyle="none", zorder=6,
            label="the site")
    reach = next((layer.circles[k] for k in ("hfd_high", "hfd")
                  if layer.circles.get(k) and layer.circles[k].get("geometry")), None)
    if reach:
        lon, lat = np.array(reach["geometry"]["coordinates"][0]).T
        half_lon = times * (lon.max() - lon.min()) / 2
        half_lat = times * (lat.max() - lat.min()) / 2
    else:
        every = np.concatenate([np.array(c["geometry"]["coordinates"][0]) for c in layer.cells])
        half_lon = np.abs(every[:, 0] - site[0]).max()
        half_lat = np.abs(every[:, 1] - site[1]).max()
    ax.set_xlim(site[0] - half_lon, site[0] + half_lon)
    ax.set_ylim(site[1] - half_lat, site[1] + half_lat)
    # Square in metres: a degree of longitude is shorter than one of latitude.
    ax.set_aspect(1 / math.cos(math.radians(site[1])), anchor="C")
    decimals = max(0, -math.floor(math.log10(min(half_lon, half_lat) / 2)))
    for axis in (ax.xaxis, ax.yaxis):
        axis.set_major_formatter(FormatStrFormatter(f"%.{decimals}f°"))
        axis.set_major_locator(MaxNLocator(5))
    ax.set_xlabel("longitude (WGS 84)")
    ax.set_ylabel("latitude (WGS 84)")
    for side in ("top", "right"):
        ax.spines[side].set_visible(True)
    _north_arrows(ax, layer.site["properties"])
    _scale_bar(ax, layer, units)


def _north_arrows(ax, site):
    """True north, and grid north turned by its convergence, in the top left corner."""
    turns = [("N", 0.0)]
    if site.get("north") == "grid":
        turns.append((f"grid N ({site['grid_convergence']:+.2f}°)", float(site["grid_convergence"])))
    for i, (text, degrees) in enumerate(turns):
        x, y = 0.07 + 0.16 * i, 0.83
        dx, dy = 0.09 * math.sin(math.radians(degrees)), 0.09 * math.cos(math.radians(degrees))
        ax.annotate("", (x + dx, y + dy), xytext=(x, y), xycoords="axes fraction",
                    arrowprops={"arrowstyle": "-|>", "color": "black", "linewidth": 1.4}, zorder=7)
        ax.annotate(text, (x, y), xycoords="axes fraction", xytext=(0, -4),
                    textcoords="offset points", ha="center", va="top", fontsize=9, zorder=7,
                    bbox={"boxstyle": "round,pad=0.2", "fc": "white", "ec": "none", "alpha": 0.8})


def _scale_bar(ax, layer, units="si"):
    """A bar of a round number of metres (or feet), its length in degrees read
    off the map itself: the outermost ring's east-west width on the site's parallel."""
    outer = max(layer.cells, key=lambda c: c["properties"]["outer"])
    radius = float(outer["properties"]["outer"])
    lon = np.concatenate([np.array(r)[:, 0] for c in layer.cells
                          if c["properties"]["outer"] == radius for r in c["geometry"]["coordinates"]])
    per_unit = (lon.max() - lon.min()) / (2 * radius) / _units.value(1, "length", units)
    low, high = ax.get_xlim()
    length = _round_length(0.25 * (high - low) / per_unit)
    y0, y1 = ax.get_ylim()
    x, y = low + 0.06 * (high - low), y0 + 0.06 * (y1 - y0)
    ax.plot([x, x + length * per_unit], [y, y], color="black", linewidth=3,
            solid_capstyle="butt", zorder=7)
    ax.annotate(f"{_metres(length)} {_units.unit('length', units)}", (x + length * per_unit / 2, y),
                xytext=(0, 4),
                textcoords="offset points", ha="center", va="bottom", fontsize=9, zorder=7,
                bbox={"boxstyle": "round,pad=0.2", "fc": "white", "ec": "none", "alpha": 0.8})


def _round_length(metres):
    """The largest of 1, 2, 5 times a power of ten not above METRES."""
    power = 10 ** math.floor(math.log10(metres))
    return max(step * power for step in (1, 2, 5) if step * power <= metres)


def _degrees_text(value, positive, negative):
    return f"{abs(value):.4f}° {positive if value >= 0 else negative}"


__all__.append("rings_map")

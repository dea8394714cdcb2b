"""The range against the departure angle."""


import numpy as np

from .. import _plot_data as data
from .._plot_data import PlotInputError
from .. import units as _units
from ._style import COLOURS, _axes, _legend_below, _side, _mark
from ._texts import _in
from .._message_text import quoted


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
                             f"not {quoted(second)}")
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

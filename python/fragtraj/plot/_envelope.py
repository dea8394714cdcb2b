"""The safety envelope over the scanned paths, and the vacuum parabola beside it."""

import math

import numpy as np

from .. import _plot_data as data
from .._api import ENTRY_NAMES, table
from .._plot_data import PlotInputError
from .._worstcase import MaxRangeResult, maxrange
from .. import units as _units
from ._style import COLOURS, _figure, _side, _mark
from .._number_text import length_text
from ._texts import _in


G = 9.80665  # m/s², the gravity of the vacuum parabola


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
    _mark(ax, x0, top, f"highest {length_text(top)} {unit}", COLOURS[1], (0, 8), _side(x0, *span))
    _mark(ax, x0 + reach, 0.0, f"farthest {length_text(reach)} {unit}", COLOURS[1], (0, 6),
          _side(x0 + reach, *span))
    _ground_frame(ax, units)
    ax.set_ylim(top=top * 1.12)
    ax.legend(loc="upper right", fontsize=9)
    ax.set_title("In vacuum, on its own scale")

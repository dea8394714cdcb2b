"""The trajectory: height against ground distance."""


import numpy as np

from .. import _plot_data as data
from .._plot_data import PlotInputError
from .. import units as _units
from ._style import COLOURS, _axes, _legend_below, _side, _mark
from ._texts import _in, _number, _text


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

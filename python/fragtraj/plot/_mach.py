"""The Mach number against time: a fragment slowing through the speed of
sound, flown accurately without a drag table by Mach number and with one."""

import numpy as np

from .. import _plot_data as data
from .._api import run, table
from .._plot_data import PlotInputError
from .. import units as _units
from ._style import COLOURS, _axes, _legend_below
from ._texts import _in, _length
from .._message_text import quoted

SAMPLES = 400  # points along each path, evenly in distance or in time
AGAINST = ("distance", "time")


def mach(cases, *, drag=None, against="distance", title=None, ax=None, units="si"):
    """The Mach number along the flight of one or more cases, flown
    accurately, with the line of Mach 1.

    Parameters
    ----------
    cases : mapping, or a list of them
        Cases by their entries (an ``id`` labels the line; else the entries in
        which the cases differ do).
    drag : dict or path, optional
        A drag table by Mach number, as ``fragtraj.run`` takes it
        (``{"mach": [...], "factor": [...]}``, or a CSV file with columns
        ``mach`` and ``factor``): each case is then drawn twice, flown
        without the table (dashed) and with it (solid), to show its effect.
    against : {"distance", "time"}
        Along x, the ground distance along the line of fire (``ground_x``)
        or the time since launch.
    title : str, optional
    ax : matplotlib.axes.Axes, optional
        Draw into these axes; by default a new figure.
    units : {"si", "us"}
        The units of the distances: "us" for feet.

    Returns
    -------
    matplotlib.figure.Figure
        A line per case and flight: the speed through the air over the speed
        of sound at the fragment's height (the ``mach`` column of
        ``fragtraj.table``), from launch to landing, where it first falls
        through Mach 1 marked; the key gives each flight's range, its time of
        flight and that point.
    """
    if isinstance(cases, dict) or hasattr(cases, "keys"):
        cases = [cases]
    cases = list(cases)
    if not cases:
        raise PlotInputError("no case to draw")
    _units.checked(units)
    if against not in AGAINST:
        raise PlotInputError(f"against must be 'distance' or 'time', not {quoted(against)}")
    labels = data.case_labels(cases)
    flights = [(None, "without a drag table")] + ([] if drag is None else [(drag, "with the drag table")])
    figure, ax = _axes(ax)
    for index, (case, label) in enumerate(zip(cases, labels)):
        entries, _ = data.split_case(case)
        colour = COLOURS[index % len(COLOURS)]
        for table_of_drag, which in flights:
            rows, result = _path(entries, table_of_drag, against)
            along = _in(rows["ground_x"], "length", units) if against == "distance" else rows["t"]
            figures = f"{which}: range {_length(result.range, units)}, {result.time_of_flight:.2f} s"
            crossing = _sound_barrier(along, rows["mach"])
            if crossing is not None:
                ax.plot([crossing], [1], marker="o", color=colour, markersize=6, linestyle="none",
                        zorder=5)
                at = (_length(crossing * _units.factor("length", units), units)
                      if against == "distance" else f"{crossing:.2f} s")
                figures += f"; below Mach 1 from {at}"
            solid = table_of_drag is not None or drag is None
            ax.plot(along, rows["mach"], color=colour, linewidth=1.8, linestyle="-" if solid else "--",
                    label=figures if label is None else f"{label}, {figures}",
                    gid=f"mach{index}" if solid else f"mach{index} no table")
    ax.axhline(1, color="0.25", linewidth=1.4, linestyle=":", zorder=0)
    ax.annotate("Mach 1", (1, 1), xycoords=("axes fraction", "data"), xytext=(-4, 4),
                textcoords="offset points", ha="right", fontsize=9, color="0.3")
    ax.set_xlabel(f"ground distance [{_units.unit('length', units)}]" if against == "distance"
                  else "time since launch [s]")
    ax.set_ylabel("Mach number (air speed / speed of sound there)")
    ax.set_xlim(left=0)
    ax.set_ylim(bottom=0)
    _legend_below(ax)
    ax.set_title(title or "Mach number along the flight")
    return figure


def _path(entries, drag, against):
    """(rows, result) of the case ENTRIES flown accurately with DRAG, a row
    every 1/SAMPLES of its range or of its time of flight."""
    landed = run(**entries, flight="accurate", drag=drag)
    if landed.status != "landed":
        raise PlotInputError(f"the accurate flight did not land ({landed.status}): "
                             f"{landed.check_notes or 'no path to draw'}")
    if against == "distance" and landed.range > 0:
        path = table(**entries, flight="accurate", drag=drag, sample_distance=landed.range / SAMPLES)
    else:
        path = table(**entries, flight="accurate", drag=drag,
                     sample_time=landed.time_of_flight / SAMPLES)
    return path.rows, path.result


def _sound_barrier(along, mach):
    """Where MACH first falls through 1, between the rows, or None."""
    through = np.flatnonzero((mach[:-1] >= 1) & (mach[1:] < 1))
    if through.size == 0:
        return None
    i = through[0]
    return along[i] + (mach[i] - 1) / (mach[i] - mach[i + 1]) * (along[i + 1] - along[i])

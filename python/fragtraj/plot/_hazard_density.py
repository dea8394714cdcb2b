"""The hazardous density against distance: each ring's density with its 95 %
band, sector by sector or the worst sector's, against the criterion's limit."""

import numpy as np

from .. import _plot_data as data
from .. import units as _units
from .._message_text import quoted

# The colours of the sectors' lines, and of the limit and the HFD.
_SECTOR_COLOURS = "tab10"
_WORST_COLOUR = "#0072B2"
_LIMIT_COLOUR = "#D55E00"
_HFD_COLOUR = "#000000"
# A band's empty rings have no place on a log scale: their lower end is drawn
# this far below the limit.
_FLOOR_BELOW_LIMIT = 1e4


def hazard_density(summary, rings=None, *, sectors="all", hazard=None, title=None, ax=None,
                   units="si"):
    """Each ring's hazardous density against its distance, with the limit.

    Parameters
    ----------
    summary : FieldResult, dict, str
        A ``fragtraj.field`` result, or ``summary.json`` (parsed, as text, or
        its path).
    rings : columns or str, optional
        ``rings.csv`` (columns, text or path); not needed with a FieldResult.
    sectors : {"all", "worst"}
        Every sector's line with the worst sector's stressed ("all"), or the
        worst sector's alone ("worst"). The worst sector is the one that sets
        the HFD; without an HFD, the one with the greatest density summed
        over its rings.
    hazard : str, optional
        Of a field flown with a list of criteria, the one drawn; by default the first.
    title : str, optional
    ax : matplotlib.axes.Axes, optional
    units : {"si", "us"}
        "us" for the distances in feet and the densities per ft².

    Returns
    -------
    matplotlib.figure.Figure
        Hazardous fragments per m² (ft²) against the distance from the source, m (ft),
        both on log scales: each ring's density as a step over the ring (a
        gap where no hazardous fragment fell), the worst sector's 95 %
        interval as a band (its upper end drawn for the empty rings too), the
        limit (one per the criterion's area) as a line and the HFD marked.
    """
    from matplotlib import colormaps

    from ._style import _axes, _legend_below

    if sectors not in ("all", "worst"):
        raise data.PlotInputError(f"sectors {quoted(sectors)}: one of 'all', 'worst'")
    _units.checked(units)
    summary, cells = data.field_of(summary, rings, hazard, more=("sector", "density_low", "density_high"))
    if len(cells["outer"]) == 0:
        raise data.PlotInputError("the rings hold no cell")
    cells = _in_units(cells, units)
    area = float(summary.get("hazard", {}).get("area_m2", 55.7))
    limit = _units.per_area(summary.get("hazard", {}).get("limit_per_m2", 1 / area), units)
    count = int(np.max(cells["sector"])) + 1
    worst = _worst_sector(summary, cells)
    floor = limit / _FLOOR_BELOW_LIMIT
    figure, ax = _axes(ax)
    colours = colormaps[_SECTOR_COLOURS]
    if sectors == "all" and count > 1:
        for sector in range(count):
            if sector != worst:
                rows = cells["sector"] == sector
                _draw_line(ax, cells, rows, colours(sector % 10), 0.8, 0.55, _sector_label(cells, rows, sector))
    rows = cells["sector"] == worst
    label = "all bearings" if count == 1 else "worst: " + _sector_label(cells, rows, worst)
    _draw_band(ax, cells, rows, floor)
    _draw_line(ax, cells, rows, _WORST_COLOUR, 2.0, 1.0, label)
    ax.axhline(limit, color=_LIMIT_COLOUR, linewidth=1.6, linestyle=(0, (6, 3)),
               label=f"limit: one per {_units.value(area, 'area', units):g} {_units.unit('area', units)}")
    hfd = (summary.get("hfd") or {}).get("distance") or 0
    if hfd > 0:
        ax.axvline(_units.value(hfd, "length", units), color=_HFD_COLOUR, linewidth=1.4,
                   label=f"HFD {_units.length(hfd, units)}")
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlim(_edges(cells, rows)[0], float(np.max(cells["outer"])))
    ax.set_ylim(bottom=floor / 2)
    ax.set_xlabel(f"distance from the source [{_units.unit('length', units)}]")
    ax.set_ylabel(f"hazardous fragments per {_units.unit('area', units)}")
    _legend_below(ax, ncol=3 if count > 1 and sectors == "all" else 4)
    criterion = f"{summary['criterion']}: " if "criterion" in summary else ""
    ax.set_title(title or f"{criterion}hazardous density by ring, with the 95 % interval of the worst sector")
    return figure


def _in_units(cells, units):
    """The rings' radii and densities in UNITS, the rest as they are."""
    if units == "si":
        return cells
    per_area = _units.factor("area", units)
    return {**cells, **{name: np.asarray(cells[name], float) / _units.factor("length", units)
                        for name in ("inner", "outer")},
            **{name: np.asarray(cells[name], float) * per_area
               for name in ("hazardous_density", "density_low", "density_high")}}


def _worst_sector(summary, cells):
    """The sector that sets the HFD; without one, the densest in all."""
    set_by = (summary.get("hfd") or {}).get("set_by") or {}
    if "sector" in set_by:
        return int(set_by["sector"])
    totals = np.bincount(cells["sector"].astype(int), weights=cells["hazardous_density"])
    return int(np.argmax(totals))


def _sector_label(cells, rows, sector):
    first = np.flatnonzero(rows)[0]
    return f"sector {sector} ({cells['bearing_from'][first]:g}–{cells['bearing_to'][first]:g}°)"


def _edges(cells, rows):
    """The rings' edges; the first ring starts at half its outer radius, as
    the log scale has no 0."""
    inner, outer = cells["inner"][rows], cells["outer"][rows]
    edges = np.append(inner, outer[-1]).astype(float)
    edges[0] = edges[0] if edges[0] > 0 else outer[0] / 2
    return edges


def _steps(values):
    """Values per ring as a post-step series over the rings' edges."""
    return np.append(values, values[-1])


def _draw_line(ax, cells, rows, colour, width, alpha, label):
    density = cells["hazardous_density"][rows].astype(float)
    ax.step(_edges(cells, rows), _steps(np.where(density > 0, density, np.nan)), where="post",
            color=colour, linewidth=width, alpha=alpha, label=label)


def _draw_band(ax, cells, rows, floor):
    low = np.maximum(cells["density_low"][rows].astype(float), floor)
    high = np.maximum(cells["density_high"][rows].astype(float), floor)
    ax.fill_between(_edges(cells, rows), _steps(low), _steps(high), step="post", color=_WORST_COLOUR,
                    alpha=0.18, linewidth=0, label="95 % interval (worst sector)")

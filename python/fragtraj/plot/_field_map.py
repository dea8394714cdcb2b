"""The field map: where the hazardous fragments fall, by ring and sector."""

import math

import numpy as np
from matplotlib.ticker import MaxNLocator

from .. import _plot_data as data
from .._plot_data import PlotInputError
from .. import units as _units
from ._style import _axes, _legend_below, _tick_size
from .._number_text import whole_text
from ._texts import _length, _area_text
from ._density import (_MAP_SIZE, _EMPTY_COLOUR, _HFD_COLOUR, _KEY_COLUMNS, _KEY_LINE,
                       _density_colours, _density_norm, _density_bar, _draw_places)


def _default_extent(summary, cells):
    """The radius a field map shows by default, m: four times the upper end of
    the HFD's interval, so that the HFD circle, its band and the fall of the
    density beyond them are all in view; without an HFD, the 99th percentile of
    the distances, else the outermost cell with a hazardous fragment. Not far
    beyond the farthest fragment. Where no cell reaches the limit (an HFD of
    0), out to the outermost cell with a hazardous fragment, if farther: there
    the danger is those sparse fragments, and a map of none would hide it."""
    hfd = summary["hfd"]
    high = max(hfd.get("high", 0) or 0, hfd.get("distance", 0) or 0)
    hazardous = cells["outer"][cells["hazardous_density"] > 0]
    if high > 0:
        radius = 4 * high
    else:
        p99 = (summary.get("distance_percentiles") or {}).get("99")
        radius = (p99["to"] if p99 else 0) or (hazardous.max() if hazardous.size else 0) \
            or float(cells["outer"].max(initial=0)) or 1.0
    farthest = summary.get("max_distance")
    if farthest and farthest * 1.05 < radius:
        radius = max(1.05 * farthest, 1.15 * high)
    if not hfd.get("distance") and hazardous.size:
        radius = max(radius, 1.05 * float(hazardous.max()))
    return float(radius)


def _annular_sector(inner, outer, bearing_from, bearing_to):
    """The outline of a ring-and-sector cell in (east, north), bearings
    clockwise from north; arcs in steps of at most 2 degrees."""
    steps = max(2, math.ceil((bearing_to - bearing_from) / 2) + 1)
    bearing = np.radians(np.linspace(bearing_from, bearing_to, steps))
    east, north = np.sin(bearing), np.cos(bearing)
    return np.concatenate([np.column_stack([outer * east, outer * north]),
                           np.column_stack([inner * east, inner * north])[::-1]])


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


def _real_hazardous(summary, counts):
    """The real fragments the hazardous flown ones stand for: each zone's by
    its own weight; None for measured fragments, each of its own weight."""
    zones = summary.get("zones")
    try:
        if isinstance(zones, list):
            return sum(zone["counts"]["hazardous"] * zone["weight"] for zone in zones)
    except (KeyError, TypeError):
        return None
    description = summary.get("description")
    if isinstance(description, dict) and isinstance(description.get("fragments"), list):
        return None
    return counts["hazardous"] * summary["weight"] if "weight" in summary else None


def _field_figures(summary, units="si"):
    """The key figures of a field summary, a line each (a key's width)."""
    counts = summary.get("counts", {})
    lines = []
    if "hazardous" in counts and "flown" in counts:
        energy = _criterion(summary)[0]
        energy = f"{energy:g} J" if units == "si" else _units.energy(energy, units)
        line = (f"{whole_text(counts['hazardous'])} of {whole_text(counts['flown'])} flown fragments "
                f"land with at least {energy}")
        real = _real_hazardous(summary, counts)
        if real is not None and "fragments_real" in summary:
            line += f": about {whole_text(real)} of the {whole_text(summary['fragments_real'])} real ones"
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

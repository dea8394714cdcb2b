"""The map layer of a field with a site, drawn from rings.geojson itself."""

import math

import numpy as np
from matplotlib.ticker import MaxNLocator

from .._plot_data import PlotInputError
from .. import units as _units
from ._style import _axes, _legend_below
from .._number_text import length_text
from ._texts import _length
from ._density import (_MAP_SIZE, _EMPTY_COLOUR, _HFD_COLOUR, _KEY_COLUMNS, _density_colours,
                       _density_norm, _density_bar, _draw_places)
from ._field_map import _Hfd, _interval
from .._message_text import quoted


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
            raise PlotInputError(f"no criterion {quoted(hazard)} on the map (it has "
                                 + ", ".join(quoted(n) for n in names) + ")")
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
    from .. import _input_files, _report_inputs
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
    ax.annotate(f"{length_text(length)} {_units.unit('length', units)}", (x + length * per_unit / 2, y),
                xytext=(0, 4),
                textcoords="offset points", ha="center", va="bottom", fontsize=9, zorder=7,
                bbox={"boxstyle": "round,pad=0.2", "fc": "white", "ec": "none", "alpha": 0.8})


def _round_length(metres):
    """The largest of 1, 2, 5 times a power of ten not above METRES."""
    power = 10 ** math.floor(math.log10(metres))
    return max(step * power for step in (1, 2, 5) if step * power <= metres)


def _degrees_text(value, positive, negative):
    return f"{abs(value):.4f}° {positive if value >= 0 else negative}"

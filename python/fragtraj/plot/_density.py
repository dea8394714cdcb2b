"""The look both field maps share: their size, the density's colours and its
bar beside the map with the limit marked, the HFD's colour, the key and the
exposed places."""


from .. import units as _units
from ._style import COLOURS
from ._texts import _area_text


# The field map's look, tuned by eye at its default size of 7.5 x 7.5 inches.
_MAP_SIZE = (7.5, 7.5)
_DENSITY_COLOURS = "viridis"
_EMPTY_COLOUR = "#e4e4e4"  # a cell with no hazardous fragment, and the bar's foot
_HFD_COLOUR = COLOURS[1]
# The colour bar right of the map: the gap (room for its numbers) and its
# width in points, its height a share of the map's.
_BAR_GAP, _BAR_WIDTH, _BAR_SHARE = 42, 14, 0.8
_KEY_COLUMNS, _KEY_LINE = 2, 96 # the key's entries side by side; characters a figures line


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

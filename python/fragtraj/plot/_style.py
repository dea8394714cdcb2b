"""The pictures' shared look: the colours, the style of a new figure, the
legend below the axes and the labelled marks."""

# Okabe & Ito's colours, distinguishable with every common colour-vision deficiency.
COLOURS = ["#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#000000"]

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

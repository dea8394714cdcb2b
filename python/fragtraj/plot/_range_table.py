"""A maximum-range grid as a heat map or contours."""


import numpy as np

from .. import _plot_data as data
from .._plot_data import PlotInputError
from .. import units as _units
from ._style import _axes
from ._texts import _in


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

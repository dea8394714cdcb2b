"""The texts the layers' legends and labels show: each quantity through one
function, its factor and unit from the package's own units (copied beside the
plugin, which needs no compiled part), so the layers say what the program's
--units us says."""

from . import units as _units

SYSTEMS = (("SI: m, J, m²", "si"), ("US customary: ft, ft·lbf, ft²", "us"))


def _unit(quantity, units):
    """(SI per unit shown, unit) of QUANTITY in UNITS."""
    return _units.factor(quantity, units), _units.unit(quantity, units)


def number(value):
    """The shortest text of VALUE to four significant digits."""
    return f"{value:.4g}".replace("e-0", "e-").replace("e+0", "e")


def length(metres, units="si"):
    factor, unit = _unit("length", units)
    return f"{number(metres / factor)} {unit}"


def area(square_metres, units="si"):
    factor, unit = _unit("area", units)
    return f"{number(square_metres / factor)} {unit}"


def density_value(per_square_metre, units="si"):
    """A density of fragments per square metre in fragments per unit area."""
    return per_square_metre * _unit("area", units)[0]


def area_unit(units="si"):
    return _unit("area", units)[1]


def limit(area_m2, units="si"):
    """The criterion's limit, one fragment per AREA_M2."""
    return f"1 per {area(area_m2, units)}"


def length_expression(field, units="si"):
    """A QGIS expression that gives FIELD (in metres) as length() does."""
    factor, unit = _unit("length", units)
    value = f'"{field}"' if factor == 1 else f'"{field}" / {factor!r}'
    return f"round({value}, 1) || ' {unit}'"

"""The units a person reads figures in: SI, or US customary (ft, lb, ft·lbf,
ft²). Every figure is computed and stored in SI (``summary.json``, the record
files, the map); this converts it once, where its text is made, and names its
unit. The program's ``--units us`` texts are these.

>>> from fragtraj import units
>>> units.length(50, "us")
'164.0 ft'
>>> units.energy(58 * units.JOULES_PER_FOOT_POUND, "us")
'58 ft·lbf'
"""

import math

from ._number_text import length_text
from ._message_text import quoted

SYSTEMS = ("si", "us")

# The exact definitions of the US customary units in SI.
METRES_PER_FOOT = 0.3048
KILOGRAMS_PER_POUND = 0.45359237
SQUARE_METRES_PER_SQUARE_FOOT = 0.09290304  # 0.3048², exactly
# One foot-pound force: a foot times the standard weight of a pound (9.80665 m/s²).
JOULES_PER_FOOT_POUND = 1.3558179483314004
# A pound in a cubic foot: a fragment's density in US units.
KILOGRAMS_PER_CUBIC_METRE_PER_POUND_PER_CUBIC_FOOT = KILOGRAMS_PER_POUND / METRES_PER_FOOT**3

# quantity -> {system: (SI per unit shown, unit)}
_UNITS = {
    "length": {"si": (1.0, "m"), "us": (METRES_PER_FOOT, "ft")},
    "area": {"si": (1.0, "m²"), "us": (SQUARE_METRES_PER_SQUARE_FOOT, "ft²")},
    "energy": {"si": (1.0, "J"), "us": (JOULES_PER_FOOT_POUND, "ft·lbf")},
    "mass": {"si": (1.0, "kg"), "us": (KILOGRAMS_PER_POUND, "lb")},
    "speed": {"si": (1.0, "m/s"), "us": (METRES_PER_FOOT, "ft/s")},
    "density": {"si": (1.0, "kg/m³"),
                "us": (KILOGRAMS_PER_CUBIC_METRE_PER_POUND_PER_CUBIC_FOOT, "lb/ft³")},
}
QUANTITIES = tuple(_UNITS)


def checked(units):
    """UNITS when it names a system ("si" or "us"); else a ValueError."""
    if units not in SYSTEMS:
        raise ValueError(f"units must be 'si' or 'us', not {quoted(units)}")
    return units


def unit(quantity, units):
    """The unit QUANTITY (one of QUANTITIES) is shown in."""
    return _UNITS[quantity][checked(units)][1]


def factor(quantity, units):
    """How many SI units of QUANTITY make one unit of it in UNITS (0.3048 for
    a length in "us"): a picture divides its SI data by it once, where it
    draws them."""
    return _UNITS[quantity][checked(units)][0]


def value(si, quantity, units):
    """The SI value SI in the unit of QUANTITY in UNITS."""
    return float(si) / _UNITS[quantity][checked(units)][0]


def per_area(per_square_metre, units):
    """A count per square metre as a count per unit area of UNITS."""
    return float(per_square_metre) * _UNITS["area"][checked(units)][0]


def number(si, quantity, units):
    """The number alone: an SI figure as its shortest text, a converted one to
    six significant digits, which keeps what the SI figure says and drops the
    conversion's last-bit noise (58 ft·lbf back from joules reads 58)."""
    shown = value(si, quantity, units)
    if units == "si" or not math.isfinite(shown):
        text = repr(shown)
    else:
        text = f"{shown:.6g}"
        if "e" in text:  # past a million units the whole number says enough
            text = f"{shown:.0f}"
    return text[:-2] if text.endswith(".0") else text


def _with_unit(quantity):
    def text(si, units="si"):
        return f"{number(si, quantity, units)} {unit(quantity, units)}"
    text.__name__ = quantity
    text.__doc__ = f"A {quantity} given in SI as a text in UNITS with its unit."
    return text


def length(si, units="si"):
    """A length given in metres as a text in UNITS with its unit, as a person
    reads it: whole when it is whole, else to a tenth, the thousands apart by
    a narrow no-break space ("1\u202f364.3 m")."""
    return f"{length_text(value(si, 'length', units))} {unit('length', units)}"


area = _with_unit("area")
energy = _with_unit("energy")
mass = _with_unit("mass")
speed = _with_unit("speed")

"""Numbers as the pictures print them, lengths and areas in SI or US customary units."""


import numpy as np

from .. import units as _units


def _whole(value):
    """A count with thin spaces between the thousands."""
    return f"{value:,.0f}".replace(",", "\u2009")


def _metres(value):
    return _whole(value) if value >= 100 else f"{value:g}"


def _length(metres, units="si"):
    """A length in UNITS with its unit, as the pictures' texts show it: whole
    from 100 up; a converted one below that to a tenth."""
    shown = _units.value(metres, "length", units)
    if units != "si" and shown < 100:
        shown = round(shown, 1)
    return f"{_metres(shown)} {_units.unit('length', units)}"


def _in(values, quantity, units):
    """SI data as drawn in UNITS: divided once by the size of the unit."""
    return np.asarray(values, float) / _units.factor(quantity, units)


def _number(value, quantity, units):
    """A figure's number: in SI its own shortest text, as the records print
    it; converted, to six significant digits."""
    return f"{value!s}" if units == "si" else _units.number(float(value), quantity, units)


def _text(value, quantity, units):
    """A figure with its unit."""
    return f"{_number(value, quantity, units)} {_units.unit(quantity, units)}"


def _area_text(square_metres, units="si"):
    return f"{_units.value(square_metres, 'area', units):g} {_units.unit('area', units)}"

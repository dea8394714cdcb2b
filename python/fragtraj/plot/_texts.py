"""Numbers as the pictures print them, lengths and areas in SI or US customary
units; counts and lengths as the report's text prints them."""


import numpy as np

from .. import units as _units

# A length in UNITS with its unit, as the report's text and the program show it.
_length = _units.length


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

"""Numbers as a person reads them, in the report's text and in the pictures'
titles and keys alike, and as the program's own summary writes them: thousands
apart by a narrow no-break space (U+202F, which no line breaks at), a length
whole when it is whole and else to a tenth of its unit."""

GROUP = "\u202f"


def _grouped(text):
    return text.replace(",", GROUP)


def whole_text(value):
    """A count: 12 345 as "12 345"."""
    return _grouped(f"{value:,.0f}")


def length_text(value):
    """A length in its unit, without the unit: 340 as "340", 1364.3 as
    "1 364.3", 4476.04 as "4 476.0" (correctly rounded, as the program's
    printf rounds it: an exact half to even)."""
    value = float(value)
    return whole_text(value) if value == round(value) else _grouped(f"{value:,.1f}")

"""Results as a pandas DataFrame, for those who have pandas."""

import numpy as np


def shortest_text(value):
    """VALUE as the records print it: the shortest decimal that reads back to
    the single it is, or to the double when it is no single ("625.27", "44",
    "0.07")."""
    value = float(value)
    single = np.float32(value)
    text = str(single) if float(single) == value or not np.isfinite(value) else repr(value)
    return text[:-2] if text.endswith(".0") else text


def to_frame(columns):
    """The dict of result columns as a DataFrame, in the same column order."""
    try:
        from ._result_frame import ResultFrame
    except ImportError as error:
        raise ImportError("as_frame=True needs pandas (Debian: python3-pandas)") from error
    return ResultFrame(columns)

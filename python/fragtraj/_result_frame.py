"""The frame ``batch(..., as_frame=True)`` returns. Its columns keep the
singles bit for bit (``float32``); only their display is the records' own:
pandas widens a single to a double to show it (625.27 as 625.270020), so the
frame and its columns show each number as the shortest text that reads back
to it, as ``fragtraj batch`` prints it."""

import pandas

from ._frames import shortest_text


def _shown(method):
    def show(self, *args, **kwargs):
        with pandas.option_context("display.float_format", shortest_text):
            return method(self, *args, **kwargs)
    show.__name__ = method.__name__
    return show


class ResultSeries(pandas.Series):
    """A column of a ResultFrame, shown as the records print it."""
    __repr__ = _shown(pandas.Series.__repr__)
    to_string = _shown(pandas.Series.to_string)

    @property
    def _constructor(self):
        return ResultSeries

    @property
    def _constructor_expanddim(self):
        return ResultFrame


class ResultFrame(pandas.DataFrame):
    """A pandas DataFrame of results that shows each number as the records print it."""
    __repr__ = _shown(pandas.DataFrame.__repr__)
    _repr_html_ = _shown(pandas.DataFrame._repr_html_)
    to_string = _shown(pandas.DataFrame.to_string)

    @property
    def _constructor(self):
        return ResultFrame

    @property
    def _constructor_sliced(self):
        return ResultSeries

"""The Result type of the compiled core, with the conveniences Python does
better: a readable repr and a plain dict."""

from ._interpreter import load_core

_core = load_core()
Result = _core.Result


def _as_dict(self):
    """The results, ``steps``, ``status`` and ``faults`` as a dict, named and
    ordered as the record of ``fragtraj batch``."""
    return {name: getattr(self, name) for name in _core.result_names}


def _repr(self):
    if self.status == "stopped":
        return f"<fragtraj.Result stopped after {self.steps} steps, faults={self.faults}>"
    return (f"<fragtraj.Result {self.status}: range={self.range!s} m, "
            f"time_of_flight={self.time_of_flight!s} s, steps={self.steps}"
            + (f", faults={self.faults}" if self.faults else "") + ">")


Result.as_dict = _as_dict
Result.__repr__ = _repr
Result.__module__ = "fragtraj"

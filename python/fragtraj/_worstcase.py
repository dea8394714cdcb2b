"""maxrange, maxrange_grid and solve: the worst-case searches of the maxrange
and solve commands, around the compiled core."""

import math
import warnings
from collections import namedtuple

import numpy as np

from ._api import ENTRY_NAMES, _CONVERGE_DOC, _ENTRY_DOC, _FAULT_DOC, _converge, _stop, _structured
from ._flight import FLIGHT_DOC, accurate_options, drag_columns
from ._interpreter import load_core

_core = load_core()

MaxRangeResult = namedtuple(
    "MaxRangeResult", ["status", "best_angle", "max_range", "result", "runs", "curve", "envelope"])
MaxRangeResult.__doc__ = """The worst-case throw of one case.

``status``: ``"found"`` or ``"no_landing"`` (no scanned angle landed with a
range); ``best_angle`` (degrees) as ``numpy.float32`` and ``max_range`` (m)
as ``numpy.float32``, the accurate flight's as ``float`` (NaN when not
found); ``result``: the ``Result`` at the best angle; ``runs``: the runs
made; ``curve``: a structured array per scanned angle (``angle``,
``range``, ``time_of_flight``, ``terminal_speed``, ``impact_energy`` in J
(the accurate flight's at its impact speed over the ground), ``status``,
``fault_count``, ``check``: ok, implausible or unconverged, only ok runs
count; all singles but the last three); ``envelope``: bins ``from``, ``to``,
``height`` (m) when asked for, else ``None``."""

Solution = namedtuple("Solution", ["path", "solution", "value", "range", "limit_value",
                                   "limit_range", "limit_note", "result", "runs"])
Solution.__doc__ = """One answer of ``solve``.

``path``: ``"low"`` or ``"high"`` for an angle, else ``""``; ``solution``:
``"solved"``, ``"out_of_reach"``, ``"not_monotonic"``, ``"unresolved"`` or
``"no_landing"``; ``value`` (``numpy.float32``) and its ``range``
(``numpy.float32``, the accurate flight's ``float``; NaN when there is none);
``limit_value`` and ``limit_range``: the nearest reachable range and the value
giving it, when out of reach, and ``limit_note`` why the search went no
farther (``""`` otherwise); ``result``: the ``Result`` at ``value``."""


def _values(entries, function, optional=()):
    unknown = [name for name in entries if name not in ENTRY_NAMES]
    if unknown:
        raise TypeError(f"{function}() got an unexpected entry '{unknown[0]}'")
    values = []
    for name in ENTRY_NAMES:
        if name in entries:
            values.append(entries[name])
        elif name in optional:
            values.append(0)
        else:
            raise TypeError(f"{function}() missing entry '{name}'")
    return values


def _angles(angles):
    low, high = (float(a) for a in angles)
    if not (math.isfinite(low) and math.isfinite(high) and low <= high):
        raise ValueError(f"angles must be (FROM, TO) with FROM <= TO, not {angles!r}")
    return np.float32(low), np.float32(high)


def _positive(name, value):
    value = float(value)
    if not (math.isfinite(value) and value > 0):
        raise ValueError(f"{name} must be positive and finite, not {value!r}")
    return value


def _bin_width(entries, bin):
    if bin is not None:
        return _positive("bin", bin)
    # By default the case's step, as the command does, when it is a usable width.
    step = abs(float(_core.entry_value(entries["step"], ENTRY_NAMES.index("step"))))
    return step if math.isfinite(step) and step > 0 else 1.0


def _flight_args(flight, rtol, max_steps, drag, converge=None):
    """The core's accurate, rtol, max_steps and drag for a search's flight."""
    accurate, tolerance, steps = accurate_options(flight, rtol, max_steps, converge)
    return {"accurate": accurate, "rtol": tolerance, "max_steps": steps,
            "drag": drag_columns(flight, drag)}


_SEARCH_FLIGHT_DOC = FLIGHT_DOC + """
        Every run of the search is flown by this flight: the accurate
        flight's range is smooth over the entries, and its maximum and roots
        are found by Brent's bounded search and TOMS 748; the calculator's is
        a staircase, searched as such."""


def maxrange(*, angles=(0, 90), tolerance=0.01, on_fault="continue", envelope=False,
             bin=None, converge=None, flight="calculator", rtol=None, max_steps=None, drag=None,
             **entries):
    chosen = _flight_args(flight, rtol, max_steps, drag, converge)
    stop = _stop(on_fault)
    values = _values(entries, "maxrange", optional=("angle",))
    low, high = _angles(angles)
    width = _bin_width(entries, bin) if envelope else 0.0
    out = _core.maxrange(values, low, high, _positive("tolerance", tolerance), stop, width,
                         _converge(converge), **chosen)
    for warning in out["warnings"]:
        warnings.warn(warning, RuntimeWarning, stacklevel=2)
    curve = _structured(out["curve"], strings={"status": "U10"})
    bins = None if out["envelope"] is None else _structured(out["envelope"])
    return MaxRangeResult(out["status"], out["best_angle"], out["max_range"], out["result"],
                          out["runs"], curve, bins)


maxrange.__doc__ = f"""The departure angle that carries the fragment farthest, and the run there.

    A scan at 1 degree over ``angles`` (which also finds a maximum that is not
    the only local one), then a bracketed refinement around the best scanned
    angle to ``tolerance``; the result is never worse than the best run made.
    Runs with a fault answered Yes do not count as candidates.

    Parameters
    ----------
{_ENTRY_DOC}
        The ``angle`` entry may be left out: the search sets it.
    angles : (float, float), default (0, 90)
        The departure angles searched, degrees.
    tolerance : float, default 0.01
        The refinement's final bracket, degrees.
{_FAULT_DOC}
{_CONVERGE_DOC}
{_SEARCH_FLIGHT_DOC}
    envelope : bool, default False
        Also collect the safety envelope: of the scanned paths, and of the
        paths between them it takes to follow the model's (their runs are
        counted in ``runs``).
    bin : float, optional
        The envelope's bin width in m of ground distance; the case's step by
        default.

    Returns
    -------
    MaxRangeResult
    """


def maxrange_grid(grid, *, angles=(0, 90), tolerance=0.01, on_fault="continue", flight="calculator",
                  rtol=None, max_steps=None, drag=None, **entries):
    chosen = _flight_args(flight, rtol, max_steps, drag)
    stop = _stop(on_fault)
    if isinstance(grid, str):
        grid = [grid]
    axes = list(grid.items()) if isinstance(grid, dict) else list(grid)
    texts = []
    for axis in axes:
        if isinstance(axis, str):
            texts.append(axis)
        else:
            name, bounds = axis
            texts.append(f"{name}=" + ":".join(str(part) for part in bounds))
    grid_entries = {text.split("=", 1)[0] for text in texts}
    values = _values(entries, "maxrange_grid", optional=("angle", *grid_entries))
    low, high = _angles(angles)
    return _core.maxrange_grid(values, texts, low, high, _positive("tolerance", tolerance), stop,
                               **chosen)


maxrange_grid.__doc__ = f"""The maximum range at every point of a grid of entries.

    Parameters
    ----------
    grid : str, list or dict
        The axes, as ``maxrange --grid`` takes them: ``"mass=0.001:0.1:20:log"``
        (COUNT values from FROM to TO, geometrically spaced with ``log``), or
        ``{{"mass": (0.001, 0.1, 20, "log"), "speed": (200, 1200, 11)}}``. The
        first axis varies slowest.
{_ENTRY_DOC}
        Entries set by the grid, and ``angle``, may be left out.
    angles, tolerance, on_fault, flight, rtol, max_steps, drag
        As ``maxrange``.

    Returns
    -------
    dict of numpy.ndarray
        One element per grid point: the grid's entries (``float32``),
        ``best_angle`` (``float32``), ``max_range`` (``float32``, the
        accurate flight's ``float64``; NaN where not found),
        ``runs`` and ``status``.
    """


def solve(*, range, for_, tolerance=0.01, bracket=None, on_fault="continue", converge=None,
          flight="calculator", rtol=None, max_steps=None, drag=None, **entries):
    chosen = _flight_args(flight, rtol, max_steps, drag, converge)
    stop = _stop(on_fault)
    optional = ("angle",) if for_ == "angle" else ()
    values = _values(entries, "solve", optional=optional)
    target = float(range)
    if not (math.isfinite(target) and target >= 0):
        raise ValueError(f"range must be a finite distance in m, not negative, not {range!r}")
    if bracket is not None:
        low, high = (np.float32(b) for b in bracket)
        if not low < high:
            raise ValueError(f"bracket must be (LO, HI) with LO < HI, not {bracket!r}")
        bracket = (low, high)
    answers = _core.solve(values, str(for_), target, _positive("tolerance", tolerance), bracket,
                          stop, _converge(converge), **chosen)
    two = for_ == "angle" and len(answers) == 2
    return [Solution(("low", "high")[i] if two else "", a["solution"], a["value"], a["range"],
                     a["limit_value"], a["limit_range"], a["limit_note"], a["result"], a["runs"])
            for i, a in enumerate(answers)]


solve.__doc__ = f"""The value of one entry for which the report's range is ``range``.

    A bracket (``bracket``, or grown from the case's value), a check that the
    range changes one way over it, then Brent's root finder, and where it ends
    at a jump of the range's staircase, the teeth beside the jump; solved means
    within ``tolerance`` plus one step of the target, by a run the check finds
    ok. For ``angle`` there are in general two answers, the low and the high path.

    Parameters
    ----------
    range : float
        The range to meet, m.
    for_ : {{"speed", "angle", "form_coefficient", "mass"}}
        The entry to solve for.
    tolerance : float, default 0.01
        Meet the range to within this, m.
    bracket : (float, float), optional
        Search between these values of the entry.
{_ENTRY_DOC}
        For ``angle`` the angle entry may be left out.
{_FAULT_DOC}
{_CONVERGE_DOC}
{_SEARCH_FLIGHT_DOC}

    Returns
    -------
    list of Solution
        One, or for ``angle`` the low and the high path. An out-of-reach
        range is a ``Solution`` with ``solution == "out_of_reach"`` naming the
        reachable limit; no value is made up.
    """

"""The flight= choice of run, table and batch, and the accurate flight's
options, checked here so that Python's messages name what is wrong."""

import math
import os

from ._interpreter import load_core
from ._message_text import quoted

_core = load_core()

FLIGHTS = ("calculator", "accurate")

FLIGHT_DOC = """\
    flight : {"calculator", "accurate"}, default "calculator"
        ``"calculator"``: the calculator's run, bit for bit. ``"accurate"``:
        the same forces solved over time to the tolerance ``rtol``, landing
        where the path meets the ground, launched relative to the moving air;
        its results are ``float`` (not rounded as the report rounds them),
        with ``impact_speed``, the step counts and its own ``check``.
    rtol : float, optional
        The accurate flight's relative tolerance, from 1e-14 up to below
        0.01 (default 1e-8).
    max_steps : int, optional
        Steps the accurate flight tries before it gives up, ``unconverged``
        (default 100000).
    drag : dict or path, optional
        The accurate flight's drag factor by Mach number,
        ``{"mach": [...], "factor": [...]}``, or the path of a CSV file with
        columns ``mach`` and ``factor``, read as ``--drag FILE`` reads it (and
        named by the result's ``drag``): the drag multiplied by the factor at
        each Mach number, linear between the points and the end's factor
        beyond them (at least two points, the Mach numbers rising, the
        factors positive)."""


def drag_columns(flight, drag):
    """(Mach numbers, factors) of DRAG for the core, or the path of its file;
    None without; the core reads the file and checks the points. ValueError
    for a table with the calculator's flight."""
    if drag is None:
        return None
    if flight != "accurate":
        raise ValueError("drag is the accurate flight's: give flight='accurate' with it")
    if isinstance(drag, (str, os.PathLike)):
        return os.fspath(drag)
    if not (isinstance(drag, dict) and set(drag) == {"mach", "factor"}):
        raise ValueError("drag must be {'mach': [...], 'factor': [...]} or a CSV file's path")
    try:
        return [float(m) for m in drag["mach"]], [float(f) for f in drag["factor"]]
    except (TypeError, ValueError):
        raise ValueError("drag: mach and factor must be lists of numbers") from None


def accurate_options(flight, rtol, max_steps, converge=None):
    """(accurate?, rtol, max_steps) for the core; ValueError for a bad choice,
    or for an option of the other flight."""
    if not isinstance(flight, str) or flight not in FLIGHTS:
        raise ValueError(f"flight must be 'calculator' or 'accurate', not {quoted(flight)}")
    if flight == "calculator":
        for name, value in (("rtol", rtol), ("max_steps", max_steps)):
            if value is not None:
                raise ValueError(f"{name} is the accurate flight's: give flight='accurate' with it")
        return False, _core.default_rtol, _core.default_max_steps
    if converge is not None:
        raise ValueError("converge is the calculator's check: the accurate flight has its own")
    tolerance = _core.default_rtol if rtol is None else float(rtol)
    if not (math.isfinite(tolerance) and 1e-14 <= tolerance < 1e-2):
        raise ValueError(f"rtol must be from 1e-14 up to below 0.01, not {rtol!r}")
    steps = _core.default_max_steps if max_steps is None else max_steps
    if isinstance(steps, bool) or not isinstance(steps, int) or steps < 1:
        raise ValueError(f"max_steps must be a whole number of at least 1, not {max_steps!r}")
    return True, tolerance, min(steps, 2**62)

"""run, table and batch: argument handling around the compiled core.

The core converts each entry and runs the model; this file only checks names,
shapes and options, so that Python's own messages name what is wrong.
"""

import math
from collections import namedtuple
from collections.abc import Mapping

import numpy as np

from . import _warned
from ._flight import FLIGHT_DOC as _FLIGHT_DOC
from ._flight import accurate_options as _accurate_options
from ._flight import drag_columns as _drag_columns
from ._interpreter import load_core
from ._message_text import quoted

_core = load_core()

ENTRY_NAMES = _core.entry_names
"""The fourteen entries, in the order of the form and of ``--case``."""

RESULT_NAMES = tuple(name for name, _, _, _ in _core.result_fields[
    :[field[0] for field in _core.result_fields].index("steps")])
"""The ten result values, in the order of the report and of ``fragtraj batch``."""

_ENTRY_DOC = """\
    launch_x, launch_y : float or str
        Launch point: horizontal position and height, m.
    angle : float or str
        Departure angle, degrees above the horizontal.
    speed : float or str
        Departure speed, m/s (corrected for the propellant temperature).
    air_temperature : float or str
        Air temperature at the firing site, degrees C.
    propellant_temperature : float or str
        Propellant temperature, degrees C (21 is the standard).
    pressure : float or str
        Air pressure at the firing site, mm Hg (760 is the standard).
    humidity : float or str
        Relative humidity as a decimal fraction (0.5 for 50 %).
    form_coefficient : float or str
        Form coefficient of the fragment (0: no drag, the vacuum path).
    mass : float or str
        Fragment mass, kg.
    density : float or str
        Fragment density, kg/m^3 (7800 for steel).
    range_wind : float or str
        Range wind, m/s, positive along the line of fire.
    cross_wind : float or str
        Cross wind, m/s.
    step : float or str
        Integration step, m of horizontal distance (10, 1, 0.5 or 0.1 are usual).

    A ``str`` is checked by the form's entry checker as a whole, exactly as a
    cell of a case file: it gives exactly the single the form stores for the
    same keys (``"&H1F"``, ``"-3E2"`` and ``'"12"'`` included); a text the form
    refuses raises ``ValueError``. An ``int`` or ``float`` (NumPy's too) becomes
    the nearest single; for a float typed as a decimal literal this can, in
    rare cases of double rounding, differ in the last bit from the single the
    same decimal text gives."""

_FAULT_DOC = """\
    on_fault : {"continue", "stop"}
        The answer to every fault box: ``"continue"`` answers Yes (the run goes
        on with 0 for the faulting operation), ``"stop"`` answers No (the run
        ends with no results)."""

_CONVERGE_DOC = """\
    converge : float, optional
        The tolerance the run is held to (default 0.01): its launch state is
        also flown accurately (the same launch and forces, solved over time to
        10⁻⁶), and its ``check`` is ``"unconverged"`` when range, time of
        flight or terminal speed lie more than this, relative, from that
        path's; the ``*_difference`` fields say by how much. The numbers stay
        the calculator's."""


def _entry(name, value):
    """VALUE as an entry: a 0-d array as the number it holds; a masked array
    is refused, as its masked values have no number to run."""
    if isinstance(value, np.ma.MaskedArray):
        raise TypeError(f"entry '{name}': a masked array has values that are no numbers "
                        "(fill or compress it first)")
    if isinstance(value, np.ndarray) and value.ndim == 0:
        return value[()]
    return value


def _entries(values):
    """The fourteen entry values, in the form's order, as the core takes them."""
    return tuple(_entry(name, value) for name, value in zip(ENTRY_NAMES, values))


def _whole(name, value, least, most):
    """VALUE as an int from LEAST to MOST (a 0-d integer array too), else a
    TypeError or ValueError in one line."""
    if isinstance(value, np.ndarray) and value.ndim == 0:
        value = value[()]
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if not least <= value <= most:
        raise ValueError(f"{name} must be from {least} to {most}, not {value}")
    return int(value)


def _converge(converge):
    """The tolerance CONVERGE as the core takes it: 0 for the default."""
    if converge is None:
        return 0.0
    value = float(converge)
    if not (math.isfinite(value) and value > 0):
        raise ValueError(f"converge must be positive and finite, not {converge!r}")
    return value


def _stop(on_fault):
    if on_fault == "continue":
        return False
    if on_fault == "stop":
        return True
    raise ValueError(f"on_fault must be 'continue' or 'stop', not {quoted(on_fault)}")


def run(*, launch_x, launch_y, angle, speed, air_temperature, propellant_temperature,
        pressure, humidity, form_coefficient, mass, density, range_wind, cross_wind,
        step, on_fault="continue", converge=None, flight="calculator", rtol=None, max_steps=None,
        drag=None):
    values = _entries((launch_x, launch_y, angle, speed, air_temperature, propellant_temperature,
                       pressure, humidity, form_coefficient, mass, density, range_wind, cross_wind,
                       step))
    accurate, tolerance, steps = _accurate_options(flight, rtol, max_steps, converge)
    table_of_drag = _drag_columns(flight, drag)
    stop = _stop(on_fault)
    if accurate:
        result = _core.run_accurate(values, tolerance, steps, table_of_drag)
    else:
        result = _core.run(values, stop, _converge(converge))
    _warned.warn(_warned.entry_warnings(result.warnings))
    return result


run.__doc__ = f"""Run one case, exactly as the calculator runs it, or fly it accurately.

    Parameters
    ----------
{_ENTRY_DOC}
{_FAULT_DOC}
{_CONVERGE_DOC}
{_FLIGHT_DOC}

    Returns
    -------
    Result
        ``range`` (m), ``y_at_range`` (m), ``departure_angle`` (degrees),
        ``time_of_flight`` (s), ``terminal_speed`` (m/s), ``terminal_angle``
        (degrees), ``deflection`` (m, a double), ``vertex_x``, ``vertex_y`` (m),
        ``ballistic_coefficient``: each rounded as the report rounds it, single
        values as ``numpy.float32`` (``None`` when stopped); ``steps``;
        ``status`` (``"landed"``, ``"ended"`` or ``"stopped"``); ``faults``, a
        list of ``(code, statement, step)``; ``report``, the nine rows as the
        panel shows them; ``entries``, the stored singles.

    Warns
    -----
    RuntimeWarning
        For each entry a real case does not hold, as ``fragtraj batch`` warns
        of it (humidity typed as 50 for 50 %, a mass in grams, ...); the run
        is the same, and ``warnings`` holds the texts too.

    Raises
    ------
    TypeError
        An entry is missing, unknown, or neither a number nor a text.
    ValueError
        The form refuses an entry's text, ``on_fault`` or ``flight`` is
        neither choice, or an option of one flight is given with the other.

    Examples
    --------
    >>> r = fragtraj.run(**fragtraj.example_case())
    >>> r.range, r.status
    (625.27, 'landed')
    """


def _structured(columns, strings=None):
    """The dict of equal-length COLUMNS as one structured array, in its order;
    STRINGS gives the text columns' dtypes, the rest keep their own."""
    strings = strings or {}
    names = list(columns)
    count = len(columns[names[0]]) if names else 0
    dtype = [(name, strings[name] if name in strings else np.asarray(columns[name]).dtype)
             for name in names]
    out = np.empty(count, dtype=dtype)
    for name in names:
        out[name] = columns[name]
    return out


def _sampling(accurate, every, sample_time, sample_distance):
    """How the accurate flight's rows are taken: ("step", 1), ("time", S) or
    ("distance", M); the calculator keeps every EVERY-th step instead."""
    if sample_time is not None and sample_distance is not None:
        raise ValueError("sample_time and sample_distance: give one of them")
    given = [(by, value) for by, value in (("time", sample_time), ("distance", sample_distance))
             if value is not None]
    if not accurate:
        if given:
            raise ValueError(f"sample_{given[0][0]} is the accurate flight's: give flight='accurate'")
        return "step", 1.0
    if every != 1:
        raise ValueError("every is the calculator's: the accurate flight has a row per accepted "
                         "step, or sample_time or sample_distance")
    if not given:
        return "step", 1.0
    by, value = given[0]
    interval = float(value)
    if not (math.isfinite(interval) and interval > 0):
        raise ValueError(f"sample_{by} must be positive and finite, not {value!r}")
    return by, interval


TableResult = namedtuple("TableResult", ["rows", "result"])
TableResult.__doc__ = """The path of one run: ``rows``, a structured array, and the ``Result``."""


def table(*, launch_x, launch_y, angle, speed, air_temperature, propellant_temperature,
          pressure, humidity, form_coefficient, mass, density, range_wind, cross_wind,
          step, on_fault="continue", every=1, converge=None, flight="calculator", rtol=None,
          max_steps=None, sample_time=None, sample_distance=None, drag=None):
    every = _whole("every", every, 1, 2**63 - 1)
    values = _entries((launch_x, launch_y, angle, speed, air_temperature, propellant_temperature,
                       pressure, humidity, form_coefficient, mass, density, range_wind, cross_wind,
                       step))
    accurate, tolerance, steps = _accurate_options(flight, rtol, max_steps, converge)
    table_of_drag = _drag_columns(flight, drag)
    stop = _stop(on_fault)
    sample_by, interval = _sampling(accurate, every, sample_time, sample_distance)
    if accurate:
        columns, result = _core.table_accurate(values, tolerance, steps, sample_by, interval,
                                               table_of_drag)
    else:
        columns, result = _core.table(values, stop, int(every), _converge(converge))
    _warned.warn(_warned.entry_warnings(result.warnings))
    return TableResult(_structured(columns, strings={"mark": "U11"}), result)


table.__doc__ = f"""Run one case and return its path, one row per integration step.

    Parameters
    ----------
{_ENTRY_DOC}
{_FAULT_DOC}
{_CONVERGE_DOC}
    every : int, default 1
        The calculator: keep every ``every``-th step, and always the first,
        the vertex and the last.
{_FLIGHT_DOC}
    sample_time, sample_distance : float, optional
        The accurate flight: instead of a row per accepted step, a row every
        ``sample_time`` s from launch, or where the path first reaches every
        ``sample_distance`` m along the line of fire over the ground, from
        its dense output (and the vertex and the landing).

    Returns
    -------
    TableResult
        ``rows``: a structured array with the step columns of ``fragtraj
        table``, the state the loop left after each step, with no
        interpolation: ``step_number``; ``x``, ``y`` (m), ``t`` (s), ``u``
        (horizontal air-relative speed, m/s), ``p`` (the slope), ``path_speed``
        (along the air-relative path, m/s) as ``float32``; ``path_angle``
        (degrees, ``float64``); ``ground_x`` (m, range-wind drift included,
        ``float32``); ``cross_deflection`` (m, to the mm, ``float64``); ``mark``
        (``"vertex"`` on the step that recorded the vertex, ``"last"`` on the
        last step, ``"vertex last"`` or ``""``), ``mach`` (the accurate
        flight's speed through the air over the speed of sound at its height,
        where a drag table is read; NaN for the calculator); the accurate
        flight's rows are points of its path, their numbers ``float64``. ``result``: the
        run's ``Result``, the record that follows the rows.

    Raises
    ------
    TypeError, ValueError
        As ``run``; ``every`` outside 1 to 2**63 - 1 is a ``ValueError``.
    """


def _is_scalar(value):
    return isinstance(value, (str, bytes)) or np.ndim(value) == 0


def _columns_of(cases):
    """The cases as (name, column-or-scalar) pairs, in the given order."""
    if isinstance(cases, Mapping):
        return list(cases.items())
    frame_type = _frame_type()
    if frame_type is not None and isinstance(cases, frame_type):
        return [(str(name), cases[name].to_numpy()) for name in cases.columns]
    if isinstance(cases, np.ndarray) and cases.dtype.names:
        return [(name, cases[name]) for name in cases.dtype.names]
    if isinstance(cases, (str, bytes)) or not hasattr(cases, "__iter__"):
        raise TypeError("cases must be a mapping of entry names to columns or an "
                        f"iterable of mappings, not {type(cases).__name__}")
    rows = list(cases)
    names = dict.fromkeys(ENTRY_NAMES) if not rows else {}
    for index, row in enumerate(rows):
        if not isinstance(row, Mapping):
            raise TypeError(f"case {index} is a {type(row).__name__}, not a mapping")
        for name in row:
            names.setdefault(name, None)
    for name in ENTRY_NAMES:
        for index, row in enumerate(rows):
            if name not in row:
                raise TypeError(f"case {index} is missing entry '{name}'")
    # An empty object array keeps every value as given; np.array would turn a
    # mixed list of numbers and texts into texts.
    def column(name):
        values = np.empty(len(rows), dtype=object)
        for index, row in enumerate(rows):
            values[index] = row.get(name)
        return values
    return [(name, column(name)) for name in names]


def _frame_type():
    import sys
    pandas = sys.modules.get("pandas")
    return None if pandas is None else pandas.DataFrame


def _case_count(columns):
    lengths = {}
    for name, value in columns:
        if _is_scalar(value):
            continue
        shape = np.shape(value)
        if len(shape) != 1:
            raise ValueError(f"column '{name}' has shape {shape}: one value per case expected")
        lengths[name] = shape[0]
    if not lengths:
        return 1
    counts = set(lengths.values())
    if len(counts) > 1:
        listed = ", ".join(f"{name} has {n}" for name, n in lengths.items())
        raise ValueError(f"the columns differ in length: {listed}")
    return counts.pop()


def _entry_column(index, value, count):
    value = _entry(ENTRY_NAMES[index], value)
    if _is_scalar(value):
        return np.full(count, _core.entry_value(value, index), dtype=np.float32)
    if isinstance(value, np.ndarray) and value.dtype.kind in "fiu":
        return value.astype(np.float32)  # each to the nearest single, as the core rounds
    if isinstance(value, np.ndarray) and value.dtype.kind == "b":
        raise TypeError(f"entry '{ENTRY_NAMES[index]}': expected numbers or texts, got bool")
    if isinstance(value, np.ndarray):
        value = value.tolist()
    return _core.convert_column(index, value)


def _carried_column(value, count):
    if _is_scalar(value):
        column = np.empty(count, dtype=object) if isinstance(value, (str, bytes)) else None
        if column is None:
            return np.full(count, value)
        column[:] = value
        return column
    return np.asarray(value) if not isinstance(value, np.ndarray) else value


def _threads(threads):
    if threads is None:
        return 0
    if isinstance(threads, np.ndarray) and threads.ndim == 0:
        threads = threads[()]
    if isinstance(threads, (bool, np.bool_)) or not isinstance(threads, (int, np.integer)):
        raise TypeError(f"threads must be an int or None, not {type(threads).__name__}")
    if threads < 1:
        raise ValueError(f"threads must be at least 1, not {threads}")
    # The core caps it at the cores there are, as the commands do; here only
    # so that any count fits the core's integer.
    return min(int(threads), 2**31 - 1)


def _run_in_parts(entries, progress, fly):
    """FLY(ENTRIES), the core's batch; with PROGRESS, in parts of about a
    hundredth each, a tqdm bar moved after each (the cases are independent,
    so the results are the same)."""
    if not progress or len(entries) == 0:
        return fly(entries)
    from tqdm.auto import tqdm

    part = max(1000, -(-len(entries) // 100))
    pieces = []
    with tqdm(total=len(entries), unit="case", desc="fragtraj batch", dynamic_ncols=True) as bar:
        for first in range(0, len(entries), part):
            pieces.append(fly(entries[first:first + part]))
            bar.update(len(pieces[-1]["steps"]))
    return {name: np.concatenate([piece[name] for piece in pieces]) for name in pieces[0]}


def batch(cases, threads=None, on_fault="continue", as_frame=False, progress=False,
          converge=None, flight="calculator", rtol=None, max_steps=None, drag=None):
    stop = _stop(on_fault)
    accurate, flight_rtol, steps = _accurate_options(flight, rtol, max_steps, converge)
    table_of_drag = _drag_columns(flight, drag)
    tolerance = _converge(converge)
    thread_count = _threads(threads)
    columns = _columns_of(cases)
    given = dict(columns)
    for name in ENTRY_NAMES:
        if name not in given:
            raise TypeError(f"cases are missing entry '{name}'")
    for name, _ in columns:
        if name in _core.result_names:
            raise ValueError(f"cases have a column '{name}', a name of the results; "
                             "rename it to carry it through")
    count = _case_count(columns)
    entries = np.empty((count, len(ENTRY_NAMES)), dtype=np.float32)
    for index, name in enumerate(ENTRY_NAMES):
        entries[:, index] = _entry_column(index, given[name], count)

    if accurate:
        def fly(part):
            return _core.batch_accurate(part, thread_count, flight_rtol, steps, table_of_drag)
    else:
        def fly(part):
            return _core.batch(part, stop, thread_count, tolerance)
    results = _run_in_parts(entries, progress, fly)
    out = {name: _carried_column(value, count)
           for name, value in columns if name not in ENTRY_NAMES}
    for index, name in enumerate(ENTRY_NAMES):
        out[name] = entries[:, index].copy()
    for name in _core.result_names:
        out[name] = results[name]
    _warned.warn_cases(out["warnings"])
    if as_frame:
        from ._frames import to_frame
        return to_frame(out)
    return out


batch.__doc__ = f"""Run many cases in parallel and return their results as columns.

    The cases run on oneTBB's threads with the interpreter's lock released;
    the results do not depend on the number of threads or their order.

    Parameters
    ----------
    cases : mapping, DataFrame, structured array, or iterable of mappings
        Columnar: entry names to equal-length arrays or sequences, a scalar
        standing for every case. Or one mapping per case. Each entry is
        converted as ``run`` converts it (texts through the form's entry
        checker, numbers to the nearest single). Other names (an ``id``, say)
        are carried through to the output unchanged.
    threads : int, optional
        Threads to run on; all cores by default.
{_FAULT_DOC}
{_CONVERGE_DOC}
{_FLIGHT_DOC}
    as_frame : bool, default False
        Return a pandas ``DataFrame`` instead of a dict (needs pandas).
    progress : bool, default False
        Show the cases done, the rate and the time left as a tqdm bar (on
        standard error, or in a notebook's cell).

    Returns
    -------
    dict of numpy.ndarray, or pandas.DataFrame
        In the order of ``fragtraj batch``: the carried-through columns, the
        fourteen entries as stored (``float32``), the ten results (``float32``,
        ``deflection`` ``float64``; NaN for a stopped run; all ``float64`` by
        the accurate flight), ``flight``, ``steps``
        (``int64``), ``status`` (``str``) and ``faults`` (a tuple of
        ``(code, statement, step)`` per case). As a DataFrame the singles
        stay ``float32``, shown as the records print them (625.27).

    Warns
    -----
    RuntimeWarning
        For each entry a real case does not hold, naming its case ("case 3:
        humidity 50 above 1 ..."), for the first ten cases that have one, then
        how many more do; the ``warnings`` column holds every case's.

    Raises
    ------
    TypeError
        An entry is missing, or a value is neither a number nor a text.
    ValueError
        A refused text (naming the entry, the case and the text), columns of
        different lengths, a carried column named as a result (``range``,
        ``status``, ...), a bad ``threads``, ``on_fault`` or ``flight``, or
        an option of one flight given with the other.
    """


def example_case():
    """The calculator's example case as the texts a user types: 10 g of steel
    at 800 m/s and 45 degrees from the standard site, step 1 m.

    Returns
    -------
    dict of str
        The fourteen entries by name.
    """
    texts = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1".split()
    return dict(zip(ENTRY_NAMES, texts))

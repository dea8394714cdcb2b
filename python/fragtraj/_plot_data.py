"""The inputs of the pictures: cases, the searches' results, and the files the
commands write (a curve, a grid of records, a field summary and its rings),
each read into plain columns. No drawing here."""

import io
import math
from collections.abc import Mapping

import numpy as np

from ._api import ENTRY_NAMES, TableResult, table
from ._input_files import (MAX_SUMMARY_BYTES, InputFileError, csv_rows, json_object,
                           read_csv_rows, read_json_object)
from . import _report_inputs as _inputs
from ._worstcase import MaxRangeResult, maxrange
from ._message_text import quoted


class PlotInputError(ValueError):
    """An input a picture cannot be drawn from; the message is one line."""


def split_case(case):
    """(entries, label) of a case mapping: the fourteen entries and its id."""
    if not isinstance(case, Mapping):
        raise PlotInputError(f"a case must be a mapping of entries, not {type(case).__name__}")
    entries = {name: case[name] for name in ENTRY_NAMES if name in case}
    label = case.get("id")
    return entries, None if label is None else str(label)


def case_labels(cases):
    """A label per case: its id, else the entries in which the cases differ."""
    split = [split_case(c) for c in cases]
    differing = [name for name in ENTRY_NAMES
                 if len({str(entries.get(name)) for entries, _ in split}) > 1]
    labels = []
    for entries, label in split:
        if label is None:
            label = ", ".join(f"{name} {entries[name]}" for name in differing) or None
        labels.append(label)
    return labels


def paths_of(cases, every):
    """(entries, TableResult) per case; a TableResult is taken as it is."""
    out = []
    for case in cases:
        if isinstance(case, TableResult):
            out.append((None, case))
            continue
        entries, _ = split_case(case)
        out.append((entries, table(**entries, every=every)))
    return out


def read_csv_columns(source, needed, what):
    """The columns NEEDED of a CSV (any order, others ignored) as texts;
    SOURCE is the path of a file or a text stream."""
    try:
        if not isinstance(source, str):
            return _csv_columns(source, needed, f"not {what}", "line ")
        with open(source, newline="", encoding="utf-8-sig") as f:
            return _csv_columns(f, needed, f"{source}: not {what}", f"{source}:")
    except OSError as error:
        raise PlotInputError(f"{source}: {error.strerror}") from None
    except UnicodeDecodeError:
        raise PlotInputError(f"{source}: not UTF-8") from None
    except InputFileError as error:
        raise PlotInputError(str(error)) from None


def _csv_columns(stream, needed, refusal, where):
    reader = csv_rows(stream, where)
    names = reader.fieldnames or []
    missing = [name for name in needed if name not in names]
    if missing:
        raise PlotInputError(f"{refusal}: no column " + ", ".join(f"'{m}'" for m in missing))
    rows = read_csv_rows(reader, where)
    if any(None in row or None in row.values() for row in rows):
        raise PlotInputError(f"{refusal}: a row whose fields are not those of the header")
    return {name: [row[name] for row in rows] for name in names}


def numbers(texts):
    """Texts of a record file as float64; an empty field is NaN."""
    return np.array([float(t) if t not in ("", None) else math.nan for t in texts])


class Curve:
    """One case's scanned angles: the columns, a label (None for a lone
    unnamed case) and the maximum as maxrange found it (None from a file)."""

    def __init__(self, columns, label=None, best_angle=None, max_range=None):
        self.columns, self.label = columns, label
        self.best_angle, self.max_range = best_angle, max_range


_CURVE_NUMBERS = ("angle", "range", "time_of_flight", "terminal_speed", "impact_energy",
                  "fault_count")


def curves_of(source):
    """The curves of SOURCE: a MaxRangeResult, a case, a mapping or structured
    array of curve columns, the path of a maxrange --curve CSV (a curve per
    record), or a list of these."""
    if isinstance(source, MaxRangeResult):
        return [Curve(source.curve, None, float(source.best_angle), float(source.max_range))]
    if isinstance(source, (list, tuple)):  # a MaxRangeResult is a tuple too
        if not source:
            raise PlotInputError("no curve to draw")
        curves = [curve for one in source for curve in curves_of(one)]
        # Cases without an id are told apart by the entries in which they differ.
        cases = all(isinstance(one, Mapping) and not _is_curve(one) for one in source)
        differing = case_labels(source) if cases else [None] * len(curves)
        for index, (curve, label) in enumerate(zip(curves, differing)):
            curve.label = curve.label or label or f"case {index + 1}"
        return curves
    if isinstance(source, str):
        return _file_curves(source)
    if _is_curve(source):
        return [Curve(source)]
    if isinstance(source, np.ndarray) and source.dtype.names:
        return [Curve(source)]
    if isinstance(source, Mapping):
        entries, label = split_case(source)
        (curve,) = curves_of(maxrange(**entries))
        curve.label = label
        return [curve]
    raise PlotInputError(f"cannot draw a range curve from a {type(source).__name__}")


def _is_curve(source):
    """True for a mapping of curve columns (not a case's entries)."""
    return isinstance(source, Mapping) and "angle" in source and "range" in source \
        and np.ndim(source["range"]) == 1


def _file_curves(path):
    """A curve per record of a maxrange --curve file, in the file's order,
    labelled by the cases' id when the file carries one."""
    columns = read_csv_columns(path, ("angle", "range"), "a maxrange --curve file")
    count = len(columns["angle"])
    records = columns.get("record", ["1"] * count)
    curves = []
    for record in dict.fromkeys(records):  # first-seen order
        rows = [i for i, r in enumerate(records) if r == record]
        curve = {name: numbers([columns[name][i] for i in rows]) for name in _CURVE_NUMBERS
                 if name in columns}
        for name in ("status", "check"):
            if name in columns:
                curve[name] = np.array([columns[name][i] for i in rows])
        label = (columns["id"][rows[0]] if "id" in columns else "") or f"record {record}"
        curves.append(Curve(curve, label))
    if len(curves) == 1 and "id" not in columns:
        curves[0].label = None
    return curves


def counted(curve):
    """Which scanned angles count, as maxrange counts them: landed with a
    range, no fault answered Yes (a path after one is not the model's) and
    checked ok. A column the curve lacks rules nothing out."""
    mask = np.isfinite(np.asarray(curve["range"], float))
    names = curve.dtype.names if hasattr(curve, "dtype") else curve
    if "status" in names:
        mask &= np.asarray(curve["status"]) == "landed"
    if "fault_count" in names:
        mask &= np.asarray(curve["fault_count"], float) == 0
    if "check" in names:
        mask &= np.asarray(curve["check"]) == "ok"
    return mask


def grid_of(source, x, y, value):
    """(x values, y values, 2-D values) of a maximum-range grid: a dict from
    maxrange_grid or a CSV of maxrange --grid records."""
    if isinstance(source, str):
        columns = read_csv_columns(source, [name for name in (x, y, value) if name],
                                   "a maxrange --grid file")
        source = {name: numbers(columns[name]) for name in columns if name in (x, y, value)}
    if not isinstance(source, Mapping):
        raise PlotInputError(f"cannot draw a range table from a {type(source).__name__}")
    missing = [name for name in (x, y, value) if name not in source]
    if missing:
        raise PlotInputError("the grid has no column " + ", ".join(f"'{m}'" for m in missing))
    xs, ys = np.asarray(source[x], float), np.asarray(source[y], float)
    vs = np.asarray(source[value], float)
    x_values, y_values = np.unique(xs), np.unique(ys)
    grid = np.full((len(y_values), len(x_values)), np.nan)
    grid[np.searchsorted(y_values, ys), np.searchsorted(x_values, xs)] = vs
    return x_values, y_values, grid


def grid_axes(source):
    """The two entries a maxrange_grid dict varies, in its order: the first
    along x."""
    names = [name for name in source if name in ENTRY_NAMES]
    if len(names) != 2:
        raise PlotInputError(f"a range table needs a grid of two entries, not {len(names)}")
    return names


def field_of(summary, rings, hazard=None, more=()):
    """(summary dict, rings columns) from a FieldResult, or a summary (dict,
    JSON text or path) and rings (columns, CSV text or path). Of a field with
    a list of hazard criteria, those of the criterion named HAZARD (by default
    the first), its summary members in place of the list's. The rings' columns
    are those the maps need, and MORE."""
    if rings is None and hasattr(summary, "summary") and hasattr(summary, "rings_csv"):
        summary, rings = summary.summary, summary.rings_csv
    if isinstance(summary, str):
        summary, rings = _read_summary(summary, rings)
    # A summary that already has its members for one criterion (a view of one
    # of a list, say) is drawn as it is, unless a criterion is named.
    if isinstance(summary, Mapping) and "hazards" in summary and \
            ("hfd" not in summary or hazard is not None):
        summary = _one_criterion(summary, hazard)
    elif hazard is not None:
        raise PlotInputError(f"hazard {quoted(hazard)}: the field has one criterion, not a list")
    if not isinstance(summary, Mapping) or "hfd" not in summary:
        raise PlotInputError("not a field summary: no 'hfd'")
    needed = ("inner", "outer", "bearing_from", "bearing_to", "hazardous_density", *more)
    if isinstance(rings, str):
        text = io.StringIO(rings) if "\n" in rings else rings  # else a path
        rings = read_csv_columns(text, needed, "a rings file")
    if not isinstance(rings, Mapping) or any(n not in rings for n in needed):
        raise PlotInputError("not rings: needs " + ", ".join(needed))
    rows = slice(None)
    if "hazard" in rings and "criterion" in summary:  # a row per criterion, ring and sector
        rows = np.asarray(rings["hazard"]) == summary["criterion"]
    return summary, {name: numbers(rings[name])[rows] for name in needed}


def _read_summary(text, rings):
    """The summary of the JSON text or file TEXT, checked, and RINGS: as
    columns checked against it when they are a file or a CSV text too."""
    name = "the field summary" if text.lstrip().startswith("{") else text
    try:
        if name == text:
            summary = read_json_object(text, MAX_SUMMARY_BYTES, "a field summary")
        else:
            summary = json_object(text, "the field summary: ", "a field summary")
        _inputs.check_summary(summary, name)
    except (InputFileError, _inputs.ReportInputError) as error:
        raise PlotInputError(str(error)) from None
    if isinstance(rings, str):  # two files (or texts): checked as those of one run
        rings = _checked_rings(summary, name, rings)
    return summary, rings


def _checked_rings(summary, summary_name, rings):
    """The columns of the rings file or CSV text RINGS, checked by their
    kinds and against SUMMARY as the files of one run."""
    name = "the rings" if "\n" in rings else rings
    try:
        with (io.StringIO(rings) if name == "the rings" else open(rings, newline="",
                                                                  encoding="utf-8-sig")) as f:
            columns = _inputs.read_rings(f, summary, name)
        _inputs.check_one_run(summary, columns, summary_name, name)
    except OSError as error:
        raise PlotInputError(f"{rings}: {error.strerror}") from None
    except UnicodeDecodeError:
        raise PlotInputError(f"{rings}: not UTF-8") from None
    except _inputs.ReportInputError as error:
        raise PlotInputError(str(error)) from None
    return columns


def _one_criterion(summary, name):
    """SUMMARY with the members of its criterion NAME (the first by default)
    where a summary of one criterion has them, and its name as "criterion"."""
    criteria = summary["hazards"]
    names = [c.get("name") for c in criteria]
    if not criteria:
        raise PlotInputError("the field summary lists no hazard criterion")
    if name is None:
        name = names[0]
    if name not in names:
        raise PlotInputError(f"hazard {quoted(name)}: the field's criteria are " +
                             ", ".join(quoted(n) for n in names))
    chosen = criteria[names.index(name)]
    others = [f"{other}:" for other in names if other != name]
    warnings = [w for w in summary.get("warnings", []) if not w.startswith(tuple(others))]
    members = {key: chosen[key] for key in ("hazard", "hfd", "hfd_whole_rings", "exposures", "risk_rings")
               if key in chosen}
    return {**summary, **members, "warnings": warnings, "criterion": name,
            "counts": {**summary.get("counts", {}), **chosen.get("counts", {})}}

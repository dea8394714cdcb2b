"""A field's outputs checked before anything is drawn from them:
summary.json member by member and rings.csv column by column against the
program's own tables (the kinds the executable writes), each number within
its range, and the files of one run. A file that fails is refused in one
line naming the file and the member (``summary.json: hfd/low: expected a
number of at least 0, not -1``). No drawing here."""

import json
import math
import os

from ._input_files import (MAX_MAP_BYTES, MAX_SUMMARY_BYTES, InputFileError, csv_rows,
                           read_json_object)
from ._message_text import quoted

MAX_RING_ROWS = 1 << 18  # cells of all criteria: more than a report can draw
MAX_NAME_CHARACTERS = 256
# What a criterion may be, as the field takes one: from a millijoule to a
# gigajoule, from a square centimetre to 10 000 km².
ENERGY_J = (1e-3, 1e9)
AREA_M2 = (1e-4, 1e10)
# No radius, count or density of a cell comes near it; the map's arithmetic
# (squares of radii, sums of densities) stays far from a double's overflow.
MOST_RING_NUMBER = 1e15
_MOST_WHOLE = 2 ** 64 - 1


class ReportInputError(ValueError):
    """A folder a report cannot be made from; the message is one line."""


# The members a report cannot be made without; a summary of an older program
# may lack the others, which are checked when they are there.
REQUIRED = {"seed", "fragments_flown", "weight", "hazard", "hfd", "hfd_whole_rings",
            "max_distance", "distance_percentiles", "counts", "warnings", "name"}


def _table(name):
    """{field: kind} of the program's record table NAME."""
    from . import _core
    return {field: kind for field, kind, _, _ in _core.record_fields[name]}


def _nullable(name):
    """The members of the summary's table that may be null, as their meanings say."""
    from . import _core
    return {field for field, _, meaning, _ in _core.record_fields[name] if "null" in meaning}


# --- single values ----------------------------------------------------------------

def _shown(value):
    """VALUE as a message shows it, cut short: a text quoted as every message
    quotes one, anything else as its JSON text."""
    try:
        text = quoted(value) if isinstance(value, str) else json.dumps(value)
    except (TypeError, ValueError):
        text = quoted(value)
    return text if len(text) <= 40 else text[:37] + "..."


class _Checker:
    """Refusals that name FILE and the member's PATH."""

    def __init__(self, file):
        self.file = file

    def refuse(self, path, words):
        raise ReportInputError(f"{self.file}: {path}: {words}")

    def member(self, parent, name, path, optional=False):
        if not isinstance(parent, dict) or name not in parent:
            if optional:
                return None
            self.refuse(path, "missing")
        return parent[name]

    def number(self, value, path, least=None, positive=False, null=False):
        if value is None and null:
            return None
        if isinstance(value, bool) or not isinstance(value, (int, float)) \
                or not math.isfinite(value) or abs(value) > 1.7976931348623157e308:
            self.refuse(path, f"expected a number, not {_shown(value)}")
        if positive and not value > 0:
            self.refuse(path, f"expected a number above 0, not {_shown(value)}")
        if least is not None and value < least:
            self.refuse(path, f"expected a number of at least {least}, not {_shown(value)}")
        return float(value)

    def whole(self, value, path, most=_MOST_WHOLE):
        if isinstance(value, bool) or not isinstance(value, (int, float)) \
                or not math.isfinite(value) or value != int(value) or not 0 <= value <= most:
            self.refuse(path, f"expected a whole number from 0 to {most}, not {_shown(value)}")
        return int(value)

    def text(self, value, path):
        if not isinstance(value, str):
            self.refuse(path, f"expected a text, not {_shown(value)}")
        return value

    def of_kind(self, value, kind, path):
        """VALUE as the record tables' KIND says: whole, double, text, object, list."""
        if kind == "whole":
            return self.whole(value, path)
        if kind in ("double", "single"):
            return self.number(value, path, null=True)
        if kind == "text":
            return self.text(value, path)
        expected = {"object": dict, "list": list}.get(kind)
        if expected and not isinstance(value, expected):
            self.refuse(path, f"expected {'an' if kind == 'object' else 'a'} {kind}, "
                              f"not {_shown(value)}")
        return value


# --- summary.json -------------------------------------------------------------------

def check_summary(summary, file):
    """Refuses, in one line naming FILE and the member, a summary the
    program could not have written."""
    check = _Checker(file)
    _check_finite_everywhere(check, summary)
    members, criterion_members = _table("summary_member"), _table("summary_criterion")
    nullable = _nullable("summary_member")
    listed = "hazards" in summary
    for name, kind in members.items():
        if listed and name in criterion_members and name != "counts":
            continue  # each criterion of the list has its own
        _check_member(check, summary, name, kind, name, nullable)
    check.whole(summary["fragments_flown"], "fragments_flown")
    check.number(summary["weight"], "weight", positive=True)
    check.number(summary["max_distance"], "max_distance", least=0, null=True)
    _check_counts(check, summary["counts"], "counts")
    for k, warning in enumerate(summary["warnings"]):
        check.text(warning, f"warnings/{k}")
    _check_percentiles(check, summary["distance_percentiles"], summary["max_distance"] is None)
    _check_zones(check, summary.get("zones"), listed)
    if not listed:
        _check_criterion(check, summary, "")
        return
    criteria = check.of_kind(summary["hazards"], "list", "hazards")
    if not criteria:
        check.refuse("hazards", "expected a list of criteria, not an empty one")
    names = set()
    for k, criterion in enumerate(criteria):
        path = f"hazards/{k}"
        check.of_kind(criterion, "object", path)
        for name, kind in criterion_members.items():
            _check_member(check, criterion, name, kind, f"{path}/{name}", nullable)
        name = _check_name(check, criterion["name"], f"{path}/name")
        if name in names:
            check.refuse(f"{path}/name", f"a second criterion named {quoted(name)}")
        names.add(name)
        _check_criterion(check, criterion, path + "/")
        _check_counts(check, criterion["counts"], f"{path}/counts")


def _check_member(check, parent, name, kind, path, nullable):
    if name not in parent and name not in REQUIRED:
        return
    value = check.member(parent, name, path)
    if value is not None or name not in nullable:
        check.of_kind(value, kind, path)


def _check_finite_everywhere(check, value):
    """No NaN or infinity anywhere: JSON has none, and the program writes none."""
    pending = [(value, "")]
    while pending:
        value, path = pending.pop()
        if isinstance(value, float) and not math.isfinite(value):
            check.refuse(path or "/", f"expected a number, not {value}")
        items = value.items() if isinstance(value, dict) else \
            enumerate(value) if isinstance(value, list) else ()
        pending.extend((item, f"{path}/{key}".lstrip("/")) for key, item in items)


def _check_name(check, name, path):
    if len(name) > MAX_NAME_CHARACTERS:
        check.refuse(path, f"longer than {MAX_NAME_CHARACTERS} characters ({len(name)})")
    if not name or not name.isprintable() or ";" in name:
        check.refuse(path, f"expected a name of printable characters without ';', not {_shown(name)}")
    return name


def _check_zones(check, zones, listed):
    """Each zone as the program writes it: its band, counts and weight."""
    for k, zone in enumerate(zones or ()):
        path = f"zones/{k}"
        check.of_kind(zone, "object", path)
        if zone.get("name") is not None:
            _check_name(check, check.text(zone["name"], f"{path}/name"), f"{path}/name")
        for band in ("elevation", "azimuth"):
            edges = check.of_kind(check.member(zone, band, f"{path}/{band}"), "list", f"{path}/{band}")
            if len(edges) != 2:
                check.refuse(f"{path}/{band}", f"expected [from, to], not {_shown(edges)}")
            for e, edge in enumerate(edges):
                check.number(edge, f"{path}/{band}/{e}")
        check.number(check.member(zone, "fragments_real", f"{path}/fragments_real"), f"{path}/fragments_real",
                     positive=True)
        check.whole(check.member(zone, "fragments_flown", f"{path}/fragments_flown"), f"{path}/fragments_flown")
        check.number(check.member(zone, "weight", f"{path}/weight"), f"{path}/weight", positive=True)
        counts = check.of_kind(check.member(zone, "counts", f"{path}/counts"), "object", f"{path}/counts")
        _check_counts(check, counts, f"{path}/counts")
        for h, hazard in enumerate(check.of_kind(zone.get("hazards", []), "list", f"{path}/hazards")
                                   if listed else ()):
            check.of_kind(hazard, "object", f"{path}/hazards/{h}")
            _check_counts(check, {n: v for n, v in hazard.items() if n != "name"}, f"{path}/hazards/{h}")


def _check_counts(check, counts, path):
    for name, value in counts.items():
        check.whole(value, f"{path}/{name}", most=2 ** 63 - 1)


def _check_percentiles(check, percentiles, none_placed):
    if percentiles is None:
        return
    for share, bin_ in percentiles.items():
        path = f"distance_percentiles/{share}"
        if (bin_ is None) != none_placed:
            check.refuse(path, "null, though max_distance is not" if none_placed is False
                         else "a bin, though max_distance is null (no fragment placed)")
        if bin_ is None:
            continue
        low = check.number(check.member(bin_, "from", path + "/from"), path + "/from", least=0)
        high = check.number(check.member(bin_, "to", path + "/to"), path + "/to", least=0)
        if high < low:
            check.refuse(path, f"a bin that ends ({high:g}) before it begins ({low:g})")


def _check_places(check, criterion, at):
    """Each exposed place an object with its figures as numbers (null beyond
    the rings), and each risk ring's level a chance with a distance: what the
    report's table of places reads."""
    places = criterion.get("exposures")
    for k, place in enumerate(places if isinstance(places, list) else ()):
        path = f"{at}exposures/{k}"
        check.of_kind(place, "object", path)
        check.text(check.member(place, "name", path + "/name"), path + "/name")
        for name in ("distance", "bearing", "people"):
            check.number(check.member(place, name, f"{path}/{name}"), f"{path}/{name}", least=0)
        in_rings = check.member(place, "in_rings", path + "/in_rings")
        if not isinstance(in_rings, bool):
            check.refuse(path + "/in_rings", f"expected true or false, not {_shown(in_rings)}")
        for name in ("p_struck", "p_struck_low", "p_struck_high", "expected_struck"):
            check.number(check.member(place, name, f"{path}/{name}"), f"{path}/{name}", least=0,
                         null=not in_rings)
    risk = criterion.get("risk_rings")
    if risk is None:
        return
    check.of_kind(risk, "object", at + "risk_rings")
    levels = check.of_kind(check.member(risk, "levels", at + "risk_rings/levels"), "list",
                           at + "risk_rings/levels")
    for k, level in enumerate(levels):
        path = f"{at}risk_rings/levels/{k}"
        check.of_kind(level, "object", path)
        for name in ("p_struck", "distance"):
            check.number(check.member(level, name, f"{path}/{name}"), f"{path}/{name}", least=0)


def _check_criterion(check, criterion, at):
    _check_places(check, criterion, at)
    hazard = check.of_kind(criterion["hazard"], "object", at + "hazard")
    for name, (least, most), unit in (("energy_J", ENERGY_J, "J"), ("area_m2", AREA_M2, "m²"),
                                      ("limit_per_m2", (1 / AREA_M2[1], 1 / AREA_M2[0]), "per m²")):
        path = f"{at}hazard/{name}"
        value = check.number(check.member(hazard, name, path), path)
        if not least <= value <= most:
            check.refuse(path, f"expected a number from {least:g} to {most:g} ({unit}), not "
                               f"{_shown(value)}")
    for hfd_name in ("hfd", "hfd_whole_rings"):
        hfd = check.of_kind(criterion[hfd_name], "object", at + hfd_name)
        path = at + hfd_name
        low, distance, high = (check.number(check.member(hfd, name, f"{path}/{name}"),
                                            f"{path}/{name}", least=0)
                               for name in ("low", "distance", "high"))
        if not low <= distance <= high:
            check.refuse(path, f"an HFD of {distance:g} m outside its interval {low:g}–{high:g} m")
        set_by = check.member(hfd, "set_by", f"{path}/set_by")
        if set_by is None:
            continue
        check.of_kind(set_by, "object", f"{path}/set_by")
        inner, outer = (check.number(check.member(set_by, name, f"{path}/set_by/{name}"),
                                     f"{path}/set_by/{name}", least=0)
                        for name in ("ring_inner", "ring_outer"))
        if not inner < outer == distance:
            check.refuse(f"{path}/set_by", f"the ring {inner:g}–{outer:g} m, which does not end "
                                           f"at the HFD of {distance:g} m")
        check.whole(check.member(set_by, "hazardous_flown", f"{path}/set_by/hazardous_flown"),
                    f"{path}/set_by/hazardous_flown")
        if "sector" in set_by:
            check.whole(set_by["sector"], f"{path}/set_by/sector", most=1 << 20)


def read_summary(path):
    try:
        summary = read_json_object(path, MAX_SUMMARY_BYTES, "a field summary", numbers_only=False)
    except InputFileError as error:
        raise ReportInputError(str(error)) from None
    check_summary(summary, path)
    return summary


# --- rings.csv --------------------------------------------------------------------------

def read_rings(file, summary, path):
    """The columns of the rings CSV in the text stream FILE (named PATH) as
    texts, each value checked by its column's kind and range, and its rows
    those of SUMMARY's criteria."""
    kinds = _table("ring_row")
    listed = "hazards" in summary
    if not listed:
        kinds.pop("hazard")
    check = _Checker(path)
    try:
        reader = csv_rows(file, f"{path}:")
        names = reader.fieldnames or []
        missing = [name for name in kinds if name not in names]
        if missing:
            check.refuse(missing[0], "no such column")
        columns = {name: [] for name in names}
        for number, row in enumerate(_rows(reader, path), 2):
            if number - 1 > MAX_RING_ROWS:
                raise ReportInputError(f"{path}: more than {MAX_RING_ROWS} rows, the most a "
                                       "report draws")
            _check_ring_row(check, row, kinds, f"line {number}")
            for name in names:
                columns[name].append(row[name])
    except InputFileError as error:
        raise ReportInputError(str(error)) from None
    if listed:
        _check_ring_criteria(check, columns["hazard"], [c["name"] for c in summary["hazards"]])
    return columns


def read_rings_file(path, summary):
    try:
        with open(path, newline="", encoding="utf-8-sig") as file:
            return read_rings(file, summary, path)
    except OSError as error:
        raise ReportInputError(f"{path}: {error.strerror}") from None
    except UnicodeDecodeError:
        raise ReportInputError(f"{path}: not UTF-8") from None


def _rows(reader, path):
    try:
        yield from reader
    except Exception as error:  # csv.Error: a quote left open, a NUL
        if type(error).__name__ != "Error":
            raise
        raise ReportInputError(f"{path}: line {reader.line_num}: {error}") from None


def _check_ring_row(check, row, kinds, line, apart=", "):
    """A row of texts by the ring table's KINDS; LINE, APART and a column's
    name say where."""
    if None in row or any(value is None for value in row.values()):
        check.refuse(line, "a row whose fields are not those of the header")
    values = {}
    for name, kind in kinds.items():
        text = row[name]
        where = f"{line}{apart}{name}"
        if kind == "whole":
            if not text.isdigit() or not text.isascii():
                check.refuse(where, f"expected a whole number, not {_shown(text)}")
            values[name] = int(text)
        elif kind == "double":
            try:
                value = float(text)
            except ValueError:
                value = math.nan
            if not 0 <= value <= MOST_RING_NUMBER:
                check.refuse(where, f"expected a number from 0 to {MOST_RING_NUMBER:g}, not "
                                    f"{_shown(text)}")
            values[name] = value
        else:
            _check_name(check, text, where)
    if not values["inner"] < values["outer"]:
        check.refuse(f"{line}, outer", f"a ring that ends ({values['outer']:g} m) at or before "
                                       f"it begins ({values['inner']:g} m)")
    if not values["bearing_from"] < values["bearing_to"] <= 360:
        check.refuse(f"{line}, bearing_to", "a sector that is not within 0–360°")


def _check_ring_criteria(check, hazards, names):
    unknown = set(hazards) - set(names)
    if unknown:
        check.refuse("hazard", f"a criterion the summary has not: {_shown(min(unknown))}")
    if not hazards:
        check.refuse("hazard", "no rows")


# --- the files of one run -----------------------------------------------------------------

def check_one_run(summary, rings, summary_file, rings_file):
    """Refuses SUMMARY and RINGS that are not of one run: the cells hold the
    fragments the summary placed in rings, and the cell that sets each HFD
    holds the hazardous fragments the summary says it does."""
    criteria = summary.get("hazards") or [summary]
    rows_of = _rows_by_criterion(summary, rings)
    counts = summary["counts"]
    placed = counts.get("landed", 0) - counts.get("not_placed", 0) - counts.get("beyond_rings", 0)
    for k, criterion in enumerate(criteria):
        rows = rows_of[criterion.get("name")]
        _check_hfds_at_edges(criterion, {float(rings["outer"][i]) for i in rows}, summary_file,
                             f"hazards/{k}/" if "hazards" in summary else "")
        flown = sum(int(rings["flown"][i]) for i in rows)
        if "landed" in counts and flown != placed:
            raise ReportInputError(f"{rings_file}: not of the run of {summary_file} (its cells hold "
                                   f"{flown} fragments, the summary places {placed} in rings)")
        set_by = criterion["hfd"]["set_by"]
        if set_by is None:
            continue
        held = sum(int(rings["hazardous"][i]) for i in rows
                   if float(rings["inner"][i]) == set_by["ring_inner"]
                   and float(rings["outer"][i]) == set_by["ring_outer"]
                   and ("sector" not in set_by or int(rings["sector"][i]) == set_by["sector"]))
        if held != set_by["hazardous_flown"]:
            raise ReportInputError(
                f"{rings_file}: not of the run of {summary_file} (the cell that sets the HFD holds "
                f"{held} hazardous fragments, the summary says {set_by['hazardous_flown']})")


def _check_hfds_at_edges(criterion, edges, summary_file, at):
    """Every HFD and end of its interval is 0 or a ring's outer edge."""
    for hfd in ("hfd", "hfd_whole_rings"):
        for name in ("distance", "low", "high"):
            value = criterion[hfd][name]
            if value != 0 and value not in edges:
                raise ReportInputError(f"{summary_file}: {at}{hfd}/{name}: {value:g} m is no "
                                       "ring's edge in rings.csv")


def _rows_by_criterion(summary, rings):
    if "hazards" not in summary:
        return {None: range(len(rings["outer"]))}
    rows = {c["name"]: [] for c in summary["hazards"]}
    for i, name in enumerate(rings["hazard"]):
        rows[name].append(i)
    return rows


# --- rings.geojson -------------------------------------------------------------------------

def read_map(path, summary):
    """rings.geojson, checked: a FeatureCollection with one site, the cells
    and HFD circles of SUMMARY's criteria, every coordinate a finite number."""
    try:
        collection = read_json_object(path, MAX_MAP_BYTES, "a rings map", numbers_only=False)
    except InputFileError as error:
        raise ReportInputError(str(error)) from None
    check_map(collection, path, summary)
    return collection


def check_map(collection, path, summary=None):
    """Refuses, in one line naming PATH and the member, a map the program
    could not have written (of SUMMARY's run, when given)."""
    check = _Checker(path)
    if collection.get("type") != "FeatureCollection":
        check.refuse("type", f"expected 'FeatureCollection', not {_shown(collection.get('type'))}")
    features = check.of_kind(check.member(collection, "features", "features"), "list", "features")
    names = None if summary is None else [c["name"] for c in summary.get("hazards", [])] or [None]
    cell_kinds = {name: kind for name, kind in _table("ring_row").items() if name != "hazard"}
    kinds = {}
    for k, feature in enumerate(features):
        where = f"features/{k}"
        check.of_kind(feature, "object", where)
        properties = check.of_kind(check.member(feature, "properties", where + "/properties"),
                                   "object", where + "/properties")
        kind = check.text(check.member(properties, "kind", where + "/properties/kind"),
                          where + "/properties/kind")
        kinds[kind] = kinds.get(kind, 0) + 1
        if names is not None and properties.get("hazard") not in names and kind != "site":
            check.refuse(where + "/properties/hazard",
                         f"a criterion the summary has not: {_shown(properties.get('hazard'))}")
        if kind == "cell":
            _check_ring_row(check, {name: _cell_text(properties.get(name))
                                    for name in cell_kinds}, cell_kinds, where + "/properties", "/")
        needed, shape = _MAP_KINDS.get(kind, ({}, None))
        for name, (least, most) in needed.items():
            value = check.number(check.member(properties, name, f"{where}/properties/{name}"),
                                 f"{where}/properties/{name}")
            if not least <= value <= most:
                check.refuse(f"{where}/properties/{name}",
                             f"expected a number from {least:g} to {most:g}, not {_shown(value)}")
        geometry = check.member(feature, "geometry", where + "/geometry")
        if geometry is not None or kind in ("site", "cell"):  # a circle of radius 0 has none
            _check_geometry(check, geometry, where + "/geometry", shape)
    if kinds.get("site") != 1:
        check.refuse("features", f"expected one site, not {kinds.get('site', 0)}")
    if not kinds.get("cell"):
        check.refuse("features", "no cells")


_RADII = (0, MOST_RING_NUMBER)
_CIRCLE = ({"radius": _RADII, "energy_J": ENERGY_J, "area_m2": AREA_M2}, "Polygon")
# The properties each kind of feature needs, with their ranges, and its shape.
_MAP_KINDS = {
    "site": ({"latitude": (-90, 90), "longitude": (-180, 180)}, "Point"),
    "cell": ({"inner": _RADII, "outer": _RADII, "sector": (0, 1 << 20),
              "hazardous_density": _RADII}, "Polygon"),
    "hfd": _CIRCLE, "hfd_low": _CIRCLE, "hfd_high": _CIRCLE,
}
_DEPTHS = {"Point": 0, "LineString": 1, "Polygon": 2, "MultiPolygon": 3}


def _cell_text(value):
    """A cell's property as rings.csv would hold it, for the same check."""
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return "" if value is None else json.dumps(value)
    return str(int(value)) if isinstance(value, int) else repr(value)


def _check_geometry(check, geometry, where, shape):
    """A GeoJSON geometry of SHAPE (any when None), every position a
    longitude and a latitude, every ring of a polygon closed by four or more."""
    check.of_kind(geometry, "object", where)
    kind = geometry.get("type")
    if not isinstance(kind, str) or kind not in _DEPTHS or shape not in (None, kind):
        check.refuse(where + "/type", f"expected {'a ' + shape if shape else 'a geometry'}, "
                                      f"not {_shown(kind)}")
    pending = [(check.member(geometry, "coordinates", where + "/coordinates"), _DEPTHS[kind])]
    while pending:
        value, level = pending.pop()
        if not isinstance(value, list) or (level == 1 and kind != "LineString" and len(value) < 4) \
                or not value:
            check.refuse(where + "/coordinates", f"expected {'a position' if level == 0 else 'a list'}"
                                                 f", not {_shown(value)}")
        if level > 0:
            pending.extend((item, level - 1) for item in value)
            continue
        if len(value) < 2 or not all(isinstance(v, (int, float)) and not isinstance(v, bool)
                                     for v in value) \
                or not (-180 <= value[0] <= 180 and -90 <= value[1] <= 90):
            check.refuse(where + "/coordinates", f"expected a longitude and a latitude, not "
                                                 f"{_shown(value)}")


# --- the folder ----------------------------------------------------------------------------

def read_folder(folder, summary_name, rings_name):
    """(summary, ring columns as texts) of a field's output folder, checked."""
    if not os.path.isdir(folder):
        raise ReportInputError(f"{folder}: not a folder")
    paths = [os.path.join(folder, name) for name in (summary_name, rings_name)]
    for path in paths:
        if not os.path.isfile(path):
            raise ReportInputError(f"{folder}: not a field's output folder (no "
                                   f"{os.path.basename(path)})")
    summary = read_summary(paths[0])
    rings = read_rings_file(paths[1], summary)
    check_one_run(summary, rings, paths[0], paths[1])
    return summary, rings

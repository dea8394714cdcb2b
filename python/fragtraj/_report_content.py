"""What a field's report says, read from its output folder: sections of
paragraphs, tables and the map, every number a Figure that keeps the exact
value of the file it comes from beside the text shown. The HTML and PDF
writers only lay these out."""

import datetime
import hashlib
import json
import os
from dataclasses import dataclass, field

from . import _description_keys as keys
from . import units as _units
from ._number_text import length_text, whole_text
from ._plot_data import numbers
from ._report_inputs import ReportInputError, read_folder, read_map

SUMMARY = "summary.json"
RINGS = "rings.csv"
SITE_MAP = "rings.geojson"  # written beside them for a field with a site
RINGS_SHOWN_AT_LEAST = 10  # rings in the ring table when the HFD is small


@dataclass
class Figure:
    """A number of the outputs: KEY says where it is ("summary:hfd/distance",
    "rings:12:hazardous_density"; "placed:" the landed fragments less those not
    placed), VALUE is as the file holds it, TEXT as shown."""
    key: str
    value: object
    text: str
    per_unit: float = 1.0  # SI per unit of the text: 0.3048 for a length shown in ft


@dataclass
class Table:
    header: list
    rows: list           # each a list of cells: a str, a Figure or a list of both
    numeric: set = field(default_factory=set)   # columns set right
    marked: set = field(default_factory=set)    # (row, column) of cells to stress
    note: str = ""
    compact: bool = False  # many narrow columns: set small


@dataclass
class MapOf:
    """A picture of a criterion: the field map around the source, with a site
    the map layer of rings.geojson, or the hazardous density against distance."""
    criterion: object
    site: bool = False
    density: bool = False


@dataclass
class Section:
    heading: str
    blocks: list         # paragraphs (lists of str and Figure), Tables, or a MapOf


@dataclass
class Report:
    title: str
    subtitle: list       # pieces of the line under the title
    sections: list
    summary: dict
    rings: dict          # rings.csv's columns, as texts


# --- numbers as shown -------------------------------------------------------

def density_text(value):
    """Three significant digits; small ones as a power of ten."""
    value = float(value)
    if value == 0:
        return "0"
    if 1e-3 <= abs(value) < 1e4:
        return f"{value:.3g}"
    mantissa, exponent = f"{value:.2e}".split("e")
    superscript = str(int(exponent)).translate(str.maketrans("-0123456789", "⁻⁰¹²³⁴⁵⁶⁷⁸⁹"))
    return f"{mantissa}×10{superscript}"


def plain_text(value):
    """A value of the description as given: JSON's own text for a number."""
    if isinstance(value, float) and value == round(value) and abs(value) < 1e15:
        return str(int(value))
    return str(value) if not isinstance(value, (dict, list)) else json.dumps(value)


def _at(summary, path):
    """The member at PATH, its keys apart by "/" (a percentile's key holds a dot)."""
    value = summary
    for part in path.split("/"):
        if isinstance(value, list) and part.isdigit() and int(part) < len(value):
            value = value[int(part)]
        elif isinstance(value, dict) and part in value:
            value = value[part]
        else:
            return None
    return value


def _summary_figure(summary, path, shown=length_text, per_unit=1.0):
    value = _at(summary, path)
    if value is None:
        return "—"
    return Figure(f"summary:{path}", value, shown(value / per_unit if per_unit != 1.0 else value),
                  per_unit)


class Units:
    """The units the report shows its lengths, areas, energies and densities
    in: SI, or US customary (``fragtraj.units``); the figures' values stay the
    files' own, in SI."""

    def __init__(self, units="si"):
        self.units = _units.checked(units)
        self.m = _units.unit("length", units)
        self.m2 = _units.unit("area", units)
        self.J = _units.unit("energy", units)
        self.length_per_unit = _units.value(1, "length", "si") / _units.value(1, "length", units)
        self.area_per_unit = _units.value(1, "area", "si") / _units.value(1, "area", units)
        self.energy_per_unit = _units.value(1, "energy", "si") / _units.value(1, "energy", units)

    def length(self, metres):
        """A length's text in these units."""
        return length_text(float(metres) / self.length_per_unit)

    def figure(self, summary, path, quantity="length"):
        per_unit = {"length": self.length_per_unit, "area": self.area_per_unit,
                    "energy": self.energy_per_unit, "density": 1 / self.area_per_unit}[quantity]
        shown = {"length": length_text, "density": density_text}.get(quantity, self._plain)
        return _summary_figure(summary, path, shown, per_unit)

    def _plain(self, value):
        return plain_text(value) if self.units == "si" else f"{float(value):.6g}"


# --- reading the folder ------------------------------------------------------

def read_outputs(folder):
    """(summary, ring columns as texts) of a field's output folder, each
    checked against the program's tables; refuses a folder that is not one
    in one line naming the file and the member."""
    return read_folder(folder, SUMMARY, RINGS)


def _file_facts(folder):
    """(file, SHA-256, time written) of the two outputs."""
    facts = []
    for name in (SUMMARY, RINGS, SITE_MAP):
        path = os.path.join(folder, name)
        if name == SITE_MAP and not os.path.isfile(path):
            continue
        digest = hashlib.sha256()
        with open(path, "rb") as file:
            for block in iter(lambda: file.read(1 << 20), b""):
                digest.update(block)
        written = datetime.datetime.fromtimestamp(os.stat(path).st_mtime, datetime.timezone.utc)
        facts.append((name, digest.hexdigest(), written))
    return facts


def _utc(moment):
    return moment.strftime("%Y-%m-%d %H:%M:%S UTC")


# --- the criteria and their answers ---------------------------------------------

@dataclass
class Criterion:
    """One criterion of the summary: its NAME (None when the description
    names none), the PATH of its members in the summary ("" at the top, or
    "hazards/K/") and the ROWS of rings.csv that are its cells."""
    name: object
    path: str
    rows: list

    def figure(self, summary, member, shown=length_text):
        return _summary_figure(summary, self.path + member, shown)

    def shown(self, summary, member, u, quantity="length"):
        """The member as a figure in the units U."""
        return u.figure(summary, self.path + member, quantity)

    def member(self, summary, member):
        return _at(summary, self.path + member)

    def heading(self, words):
        return f"{words}: {self.name}" if self.name else words


def criteria(summary, rings):
    """The summary's criteria, each with its rows of rings.csv."""
    listed = summary.get("hazards")
    if not isinstance(listed, list):
        return [Criterion(None, "", list(range(len(rings["outer"]))))]
    names = rings.get("hazard")
    if names is None:
        raise ReportInputError("rings.csv has no hazard column for the summary's criteria")
    return [Criterion(str(c.get("name")), f"hazards/{k}/",
                      [i for i, name in enumerate(names) if name == c.get("name")])
            for k, c in enumerate(listed)]


def _criterion_words(summary, criterion, u):
    return [criterion.name + ": a" if criterion.name else "A",
            " fragment is hazardous when it lands with at least ",
            criterion.shown(summary, "hazard/energy_J", u, "energy"), f" {u.J}; a place is unsafe "
            "while more than one hazardous fragment falls per ",
            criterion.shown(summary, "hazard/area_m2", u, "area"), f" {u.m2} (",
            criterion.shown(summary, "hazard/limit_per_m2", u, "density"), f" per {u.m2})."]


def _set_by_words(summary, criterion, path, sectors, u):
    set_by = criterion.member(summary, path)
    if not set_by:
        return ["no cell reaches the limit"]
    words = ["the ring ", criterion.shown(summary, f"{path}/ring_inner", u), "–",
             criterion.shown(summary, f"{path}/ring_outer", u), f" {u.m}"]
    if "sector" in set_by and sectors > 1:
        words += [", sector ", criterion.figure(summary, f"{path}/sector", plain_text),
                  f" ({_bearings(set_by['sector'], sectors)})"]
    words += [", with ", criterion.figure(summary, f"{path}/hazardous_flown", whole_text),
              " hazardous fragments flown"]
    return words


def _bearings(sector, sectors):
    width = 360 / sectors
    return f"bearings {sector * width:g}–{(sector + 1) * width:g}°"


def _answer(summary, all_criteria, sectors, u):
    rows, leads = [], []
    for criterion in all_criteria:
        for path, words in (("hfd", "by ring and sector (the worst direction)"),
                            ("hfd_whole_rings", "by whole rings")):
            if criterion.member(summary, path) is None:
                continue
            rows.append(([criterion.name] if criterion.name else []) + [
                words, criterion.shown(summary, f"{path}/distance", u),
                [criterion.shown(summary, f"{path}/low", u), "–",
                 criterion.shown(summary, f"{path}/high", u)],
                _set_by_words(summary, criterion, f"{path}/set_by", sectors, u)])
        lead = [criterion.name + ": the" if criterion.name else "The",
                 " hazardous fragment distance (HFD) is ", criterion.shown(summary, "hfd/distance", u),
                 f" {u.m}, its 95 % interval ", criterion.shown(summary, "hfd/low", u), "–",
                 criterion.shown(summary, "hfd/high", u), f" {u.m}"]
        if not criterion.member(summary, "hfd/high"):
            lead.append(": no place reaches the limit, even at the upper ends of the intervals")
        leads.append(lead + ["."])
    named = bool(all_criteria[0].name)
    header = (["criterion"] if named else []) + ["HFD", u.m, f"95 % interval, {u.m}", "set by"]
    table = Table(header, rows, numeric={1 + named, 2 + named})
    return Section("Answer", [*leads, *(_criterion_words(summary, c, u) for c in all_criteria),
                              _flight_words(summary), table])


FLIGHT_WORDS = {
    "accurate": " flight: the calculator's forces solved over time to a tolerance, each "
                "fragment placed where its path meets the ground.",
    "calculator": "'s run: fixed steps over the horizontal distance, which land no fragment "
                  "within 10 m of the source.",
}


def _flight_words(summary):
    flight = summary.get("flight")
    if flight is None:
        return ["The summary does not say which flight flew the fragments: written before the "
                "accurate flight, by the calculator's run."]
    words = ["Every fragment was flown by the ", _summary_figure(summary, "flight", str),
             FLIGHT_WORDS.get(flight, ".")]
    if summary.get("drag_digest") is not None:
        words += [" Its drag was multiplied by a table of factors by Mach number, the "
                  "description's drag (digest ", _summary_figure(summary, "drag_digest", str), ")."]
    return words


# --- exposed places -------------------------------------------------------------

def percent_text(value):
    """A chance as a percentage, two significant digits."""
    return f"{100 * float(value):.2g} %"


def _exposures(summary, criterion, u):
    """The places' chances of a person being struck, and the risk rings;
    None for a field with no places."""
    places = criterion.member(summary, "exposures")
    if not places:
        return None
    rows = []
    for k, place in enumerate(places):
        at = f"exposures/{k}/"
        where = [criterion.shown(summary, at + "distance", u), f" {u.m} at ",
                 criterion.figure(summary, at + "bearing", lambda v: f"{float(v):.1f}"), "°"]
        row = [str(place.get("name")), where, criterion.figure(summary, at + "people", plain_text)]
        if place.get("in_rings"):
            row += [criterion.figure(summary, at + "p_struck", percent_text),
                    [criterion.figure(summary, at + "p_struck_low", percent_text), " – ",
                     criterion.figure(summary, at + "p_struck_high", percent_text)],
                    criterion.figure(summary, at + "expected_struck", lambda v: f"{float(v):.2g}")]
        else:
            row += ["beyond the rings", "—", "—"]
        rows.append(row)
    table = Table(["place", "where", "people", "a person struck", "95 % interval", "people struck"],
                  rows, numeric={2, 3, 5})
    levels = criterion.member(summary, "risk_rings/levels") or []
    risk = [[criterion.figure(summary, f"risk_rings/levels/{k}/p_struck", percent_text),
             criterion.shown(summary, f"risk_rings/levels/{k}/distance", u)] for k in range(len(levels))]
    return Section(criterion.heading("Exposed places"), [
        ["The chance that one person at each place is struck by a hazardous fragment, "
         "P = 1 − e^(−q·A), q the hazardous density of the place's cell and A the area a person "
         "there presents (0.58 m² standing); its 95 % interval from the cell's flown count."],
        table,
        ["Beyond these distances a standing person's chance stays below each level, in every sector:"],
        Table(["chance", f"beyond, {u.m}"], risk, numeric={1})])


# --- the rings ----------------------------------------------------------------

def _ring_table(summary, rings, criterion, u):
    inner, outer = numbers(rings["inner"]), numbers(rings["outer"])
    sector, density = numbers(rings["sector"]), numbers(rings["hazardous_density"])
    own = criterion.rows
    sectors = int(sector[own].max()) + 1 if own else 1
    limit = float(criterion.member(summary, "hazard/limit_per_m2") or 1 / 55.7)
    ring_outers = sorted(set(outer[own].tolist()))
    high = max(float(criterion.member(summary, "hfd/high") or 0),
               float(criterion.member(summary, "hfd/distance") or 0))
    shown = [r for r in ring_outers if r <= 2 * high]
    shown = ring_outers[:max(len(shown) + 1, RINGS_SHOWN_AT_LEAST)]
    wide = sectors <= 8
    header = [f"ring, {u.m}", "hazardous flown"] + (
        [_bearings(s, sectors).replace("bearings ", "") for s in range(sectors)] if wide
        else ["highest density", "in sector"])
    rows, marked = [], set()
    for row_number, ring_outer in enumerate(shown):
        cells = sorted((i for i in own if outer[i] == ring_outer), key=lambda i: sector[i])
        first = cells[0]
        hazardous = sum(int(rings["hazardous"][i]) for i in cells)
        row = [[Figure(f"rings:{first}:inner", rings["inner"][first], u.length(inner[first]),
                       u.length_per_unit),
                "–", Figure(f"rings:{first}:outer", rings["outer"][first], u.length(ring_outer),
                            u.length_per_unit)],
               Figure(f"rings:{','.join(map(str, cells))}:hazardous", hazardous, whole_text(hazardous))]
        for column, i in enumerate(cells if wide else [max(cells, key=lambda i: density[i])], start=2):
            row.append(Figure(f"rings:{i}:hazardous_density", rings["hazardous_density"][i],
                              density_text(density[i] * u.area_per_unit), 1 / u.area_per_unit))
            if density[i] >= limit:
                marked.add((row_number, column))
            if not wide:
                row.append(Figure(f"rings:{i}:sector", rings["sector"][i], str(int(sector[i]))))
        rows.append(row)
    note = (f"Hazardous fragments per {u.m2} in each cell" + (", by bearing" if wide and sectors > 1 else "")
            + f"; the cells at or above the limit of {density_text(limit * u.area_per_unit)} per {u.m2}"
            " are marked.")
    set_by = criterion.member(summary, "hfd/set_by") or {}
    if set_by:
        note += (f" The HFD is set by the ring {u.length(set_by.get('ring_inner', 0))}–"
                 f"{u.length(set_by.get('ring_outer', 0))} {u.m}"
                 + (f", {_bearings(set_by['sector'], sectors)}." if "sector" in set_by and sectors > 1
                    else "."))
    if len(ring_outers) > len(shown):
        hazardous_outers = [outer[i] for i in own if density[i] > 0]
        farthest = max(hazardous_outers) if hazardous_outers else 0
        note += (f" {len(ring_outers) - len(shown)} more rings out to {u.length(ring_outers[-1])} {u.m} "
                 f"are in rings.csv; the farthest cell holding a hazardous fragment ends at "
                 f"{u.length(farthest)} {u.m}.")
    return sectors, Table(header, rows, numeric=set(range(len(header))), marked=marked, note=note,
                          compact=len(header) > 5)


def _placed(summary):
    """The fragments that landed at a finite point: those the map is made of."""
    counts = summary["counts"]
    return counts.get("landed", 1) - counts.get("not_placed", 0)


def _percentiles(summary, u):
    percentiles = summary.get("distance_percentiles") or {}
    rows = [[f"{p} %", [u.figure(summary, f"distance_percentiles/{p}/from"), "–",
                        u.figure(summary, f"distance_percentiles/{p}/to")]]
            for p in percentiles]
    if summary.get("max_distance") is None:
        return Section("Distances", [["No fragment was placed: there are no distances."]])
    blocks = [["Of the placed fragments, this share lands within the distance bin shown; the "
               "farthest lands at ", u.figure(summary, "max_distance"), f" {u.m}."]]
    if rows:
        blocks.append(Table(["share of fragments", f"within, {u.m}"], rows, numeric={1}))
    return Section("Distances", blocks)


# --- counts and warnings ------------------------------------------------------

COUNT_WORDS = {
    "flown": "fragments flown",
    "placed": "placed: landed at a finite point (in a ring or beyond them)",
    "landed": "landed, by a flight checked ok",
    "hazardous": "hazardous: landed with at least the criterion's energy",
    "faulted": "met a fault of the run (answered Yes, as the calculator does)",
    "ended_without_landing": "ended without landing",
    "not_placed": "landed at no finite point",
    "beyond_rings": "landed beyond the last ring",
    "hazardous_beyond_rings": "hazardous, beyond the last ring",
    "refined": "flown again by the calculator at a finer step",
    "unresolved": "refused by the flight's check (the calculator's: down to the least step); in no ring",
    "came_down_short": "of those, came down within 10 m of the source, where the model lands none",
    "drawn_again": "values drawn again (a normal at or below zero)",
}


def _counts(summary):
    counts = summary.get("counts") or {}
    rows = [[COUNT_WORDS.get(name, name.replace("_", " ")),
             _summary_figure(summary, f"counts/{name}", whole_text)] for name in counts]
    if "placed" not in counts and "landed" in counts and "not_placed" in counts:
        # The fragments the rings, the percentiles and the farthest are made of.
        placed = counts["landed"] - counts["not_placed"]
        at = list(counts).index("landed") + 1
        rows.insert(at, [COUNT_WORDS["placed"], Figure("placed:", placed, whole_text(placed))])
    return Section("Counts", [Table(["fragments", "count"], rows, numeric={1})])


def _zones(summary):
    """Each zone's count, weight and fragments placed and hazardous; None
    for a field without zones."""
    zones = summary.get("zones")
    if not isinstance(zones, list) or not zones:
        return None
    rows = []
    for k, zone in enumerate(zones):
        at = f"zones/{k}/"
        zone = zone if isinstance(zone, dict) else {}
        counts = zone.get("counts") if isinstance(zone.get("counts"), dict) else {}
        placed = counts["landed"] - counts["not_placed"] if {"landed", "not_placed"} <= set(counts) else None
        # With a hazards list each criterion has its own count: the zone's are in the criteria's tables.
        hazardous = _summary_figure(summary, at + "counts/hazardous", whole_text) \
            if "hazardous" in counts else "–"
        band = zone.get("elevation") if isinstance(zone.get("elevation"), list) else []
        rows.append([str(zone.get("name") or k + 1), "–".join(plain_text(v) for v in band) + "°",
                     _summary_figure(summary, at + "fragments_real", whole_text),
                     _summary_figure(summary, at + "fragments_flown", whole_text),
                     _summary_figure(summary, at + "weight", lambda v: f"{float(v):.4g}"),
                     whole_text(placed) if placed is not None else "–", hazardous])
    return Section("Zones", [["Each zone's fragments, flown with its own count and weighted by its "
                              "real fragments per flown one."],
                             Table(["zone", "elevation", "real", "flown", "weight", "placed", "hazardous"],
                                   rows, numeric={2, 3, 4, 5, 6})])


def _warnings(summary):
    warnings = summary.get("warnings") or []
    if not warnings:
        return Section("Warnings", [["None: nothing in these figures was flagged."]])
    return Section("Warnings", [Table(["warning"], [[str(w)] for w in warnings])])


# --- the assumptions ------------------------------------------------------------

def _entry_words():
    """Entry name -> (words, unit), from the program's own entry table."""
    from . import _core
    words = {}
    for name, _, meaning, _ in _core.record_fields["case"]:
        if name in _core.entry_names:
            head, _, unit = meaning.partition(", ")
            words[name] = (head, unit)
    return words


def _distribution_text(value, unit):
    if not (isinstance(value, dict) and len(value) == 1):
        return plain_text(value)
    kind, body = next(iter(value.items()))
    words, parameters = keys.DISTRIBUTIONS.get(kind, (kind, {}))
    if kind == "fixed":
        return f"{words} {plain_text(body)}"
    if isinstance(body, list):
        bins = "; ".join(f"{plain_text(a)}–{plain_text(b)}: {plain_text(c)}"
                         for a, b, c in (row for row in body if isinstance(row, list) and len(row) == 3))
        return f"{words} {bins}"
    if isinstance(body, dict):
        parts = [f"{parameters.get(k, k)} {plain_text(v)}" for k, v in body.items()]
        return f"{words}, " + ", ".join(parts)
    return f"{words} {plain_text(body)}"


def _assumption_rows(description):
    entries = _entry_words()
    rows = []

    def add(path, value):
        if path.startswith("entries."):
            name = path.split(".", 1)[1]
            words, unit = entries.get(name, (name, ""))
            rows.append([words, plain_text(value), unit, path])
            return
        words, unit = keys.KEYS.get(path, (path, ""))
        shown = _distribution_text(value, unit) if path in keys.DISTRIBUTED else plain_text(value)
        rows.append([words, shown, unit, path])

    for key, value in description.items():
        if key in ("title", "note"):
            continue
        if key in keys.DISTRIBUTED:
            add(key, value)
        elif key == "fragments" and isinstance(value, list):
            add(key, f"{len(value)} fragments")  # the rows themselves are the description's
        elif key in ("hazards", "exposures", "zones") and isinstance(value, list):
            for item in value:
                for name, part in (item.items() if isinstance(item, dict) else ()):
                    add(f"{key}.{name}", part)
        elif isinstance(value, dict):
            for name, part in value.items():
                add(f"{key}.{name}", part)
        else:
            add(key, value)
    return sorted(rows, key=lambda row: _rank(row[3]))


def _rank(path):
    """Where a key's row stands: in the key table's order, the shared entries
    before the wind, a key the table lacks last."""
    order = list(keys.KEYS)
    if path.startswith("entries."):
        return order.index("wind.speed") - 0.5
    return order.index(path) if path in order else len(order)


def _assumptions(summary):
    description = summary.get("description")
    if not isinstance(description, dict):
        return Section("Assumptions", [["This summary does not carry its description; the "
                                        "description's hash is ",
                                        _summary_figure(summary, "description_hash", str), "."]])
    rows = _assumption_rows(description)
    blocks = [["The field description, key by key, with what it means."],
              Table(["assumption", "value", "unit", "key"], rows)]
    given = {keys.SAME_AS.get(row[3], row[3]) for row in rows}
    listed = "hazards" in description  # its criteria stand for the default one
    defaulted = [words for key, (words, _) in keys.KEYS.items() if key in keys.DEFAULTED
                 and key not in given and not (listed and key.startswith("hazard."))]
    entries = _entry_words()
    defaulted += [entries[name][0] for name in entries
                  if name not in keys.PER_FRAGMENT_ENTRIES and f"entries.{name}" not in given]
    if defaulted:
        blocks.append(["Left out of the description, and so at the program's defaults: "
                       + "; ".join(defaulted) + "."])
    return Section("Assumptions", blocks)


# --- provenance -----------------------------------------------------------------

def _provenance(summary, folder, command_line, made):
    from ._build_info import fragtraj_version
    rows = [["program that flew the field", ["fragtraj ", _summary_figure(summary, "program_version", str)]],
            ["flight", _summary_figure(summary, "flight", str)],
            ["the accurate flight's relative tolerance", _summary_figure(summary, "rtol", plain_text)],
            ["description hash (FNV-1a 64)", _summary_figure(summary, "description_hash", str)],
            ["seed", _summary_figure(summary, "seed", plain_text)],
            ["fragments flown", _summary_figure(summary, "fragments_flown", whole_text)],
            ["real fragments per flown one", _summary_figure(summary, "weight", lambda v: f"{v:.6g}")]]
    for name, digest, written in _file_facts(folder):
        rows.append([f"{name}: written, SHA-256", f"{_utc(written)}, {digest}"])
    rows += [["outputs read from", os.path.abspath(folder)],
             ["report made", f"{_utc(made)} by fragtraj {fragtraj_version}"],
             ["report's command line", command_line or "—"]]
    return Section("Provenance", [Table(["what", "value"], rows)])


# --- the whole --------------------------------------------------------------------

def _title(summary, folder):
    description = summary.get("description") or {}
    title = description.get("title") if isinstance(description, dict) else None
    return str(title) if title else f"Fragment field: {os.path.basename(os.path.abspath(folder))}"


def _subtitle(summary):
    description = summary.get("description") or {}
    pieces = []
    site = description.get("site") if isinstance(description, dict) else None
    if isinstance(site, dict) and "latitude" in site and "longitude" in site:
        north = f"grid north of {site['grid']}" if site.get("north") == "grid" else "true north"
        pieces.append(f"Site: latitude {plain_text(site['latitude'])}°, longitude "
                      f"{plain_text(site['longitude'])}° (WGS 84); bearings from {north}. ")
    else:
        pieces.append("Site: at the source, no map position given. ")
    if isinstance(description, dict) and description.get("note"):
        pieces.append(str(description["note"]))
    return pieces


def build(folder, command_line=None, made=None, units="si"):
    """The Report of the field output folder FOLDER, its figures in UNITS
    ("si", or "us": ft, ft², ft·lbf)."""
    u = Units(units)
    summary, rings = read_outputs(folder)
    if os.path.isfile(os.path.join(folder, SITE_MAP)):
        read_map(os.path.join(folder, SITE_MAP), summary)  # checked before it is drawn
    made = made or datetime.datetime.now(datetime.timezone.utc)
    all_criteria = criteria(summary, rings)
    tables = [_ring_table(summary, rings, c, u) for c in all_criteria]
    sectors = tables[0][0]
    if _placed(summary) > 0:
        per_criterion = [section for c, (_, table) in zip(all_criteria, tables)
                         for section in (Section(c.heading("Field map"), [MapOf(c)]),
                                         *([Section(c.heading("Site map"), [MapOf(c, site=True)])]
                                           if os.path.isfile(os.path.join(folder, SITE_MAP)) else []),
                                         *filter(None, [_exposures(summary, c, u)]),
                                         Section(c.heading("Hazardous density against distance"),
                                                 [MapOf(c, density=True)]),
                                         Section(c.heading("Rings"), [table]))]
    else:
        per_criterion = [Section("Field map", [[
            "No fragment was placed: none of the ", _summary_figure(summary, "counts/flown", whole_text),
            " flown landed at a finite point, so there is no map and no ring holds one. The "
            "counts and the warnings below say what became of them."]])]
    sections = [_answer(summary, all_criteria, sectors, u),
                *per_criterion,
                _percentiles(summary, u),
                _counts(summary),
                *filter(None, [_zones(summary)]),
                _warnings(summary),
                _assumptions(summary),
                _provenance(summary, folder, command_line, made)]
    return Report(_title(summary, folder), _subtitle(summary), sections, summary, rings)


def flat_text(pieces):
    """The text of a paragraph or a cell."""
    if isinstance(pieces, Figure):
        return pieces.text
    if isinstance(pieces, str):
        return pieces
    return "".join(flat_text(p) for p in pieces)

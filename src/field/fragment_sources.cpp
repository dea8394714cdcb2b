// Zones and measured fragments read with the checks of the top level's keys;
// a zone's share of the flown fragments is its share of the real ones.
#include "field/fragment_sources.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/json_check.h"
#include "base/message_text.h"
#include "base/number_text.h"
#include "cases/case_reader.h"
#include "cases/csv_table.h"
#include "field/description_distributions.h"
#include "field/description_names.h"
#include "field/description_values.h"
#include "field/field_description.h"

namespace fragtraj::field {
namespace {

using nlohmann::json;

// [from, to] with from < to, each a value of KEY.
std::pair<double, double> range(const json& j, const std::string& path, DrawnKey key) {
  if (!j.is_array() || j.size() != 2) fail(path, "must be [from, to]");
  const double from = readQuantityValue(j[0], elementPath(path, 0), key);
  const double to = readQuantityValue(j[1], elementPath(path, 1), key);
  // Written as a negation so that a NaN at either end fails too, along with equal ends such as
  // [30, 30].
  if (!(to > from)) fail(path, "empty (to must exceed from)");
  return {from, to};
}

// Elevation must be given. Without an azimuth the band keeps its initial 0 to 360, the whole
// circle.
Band bandOf(const json& zone, const std::string& path) {
  Band band;
  std::tie(band.elevationFrom, band.elevationTo) =
      range(required(zone, "elevation", path), childPath(path, "elevation"), DrawnKey::elevation);
  if (zone.contains("azimuth")) {
    const std::string at = childPath(path, "azimuth");
    std::tie(band.azimuthFrom, band.azimuthTo) = range(zone["azimuth"], at, DrawnKey::azimuth);
    // The limit is on the width, and exactly 360 passes. bandsOverlap counts on it: its few turns
    // of one sector against the other are enough because neither is wider than the circle.
    if (band.azimuthTo - band.azimuthFrom > 360) fail(at, "a sector spans at most 360 degrees");
  }
  return band;
}

// The zone's own KEY, else the top level's; NAME names the key in messages.
const json* ownOrDefault(const json& zone, const char* key, const json* fallback) {
  // A key that is present counts as the zone's own whatever its value, even a JSON null. The
  // result points into the zone or is the fallback, so it is null when neither has the key, and
  // the caller has to test it.
  return zone.contains(key) ? &zone[key] : fallback;
}

// Fills in the whole zone but its first index, which countFlown sets once the counts of the zones
// are known. A zone without fragments_flown leaves here with a count of 0, which countFlown and
// shareFlown read as "no count of its own".
Zone zoneOf(const json& j, const std::string& path, const ZoneDefaults& defaults, NameList& names) {
  requireObject(j, path);
  onlyKeys(j, path,
           {"name", "elevation", "azimuth", "fragments_real", "fragments_flown", "mass", "speed", "form_coefficient",
            "drag"});
  Zone zone;
  if (j.contains("name")) {
    if (!j["name"].is_string()) fail(childPath(path, "name"), "must be a string");
    zone.name = j["name"].get<std::string>();
    names.add(zone.name, childPath(path, "name"));
  }
  zone.band = bandOf(j, path);
  zone.fragmentsReal = numberAtLeast(required(j, "fragments_real", path), childPath(path, "fragments_real"), 0, true);
  // A bad value borrowed from the top level is reported under its bare key, where the reader has
  // to mend it, and not under the zone that borrowed it.
  const auto pathOf = [&](const char* key) { return j.contains(key) ? childPath(path, key) : std::string(key); };
  const json* mass = ownOrDefault(j, "mass", defaults.mass);
  if (!mass) fail(childPath(path, "mass"), "missing (give it here or at the top level)");
  zone.mass = readDistribution(*mass, pathOf("mass"), DrawnKey::mass);
  const json* speed = ownOrDefault(j, "speed", defaults.speed);
  if (!speed) fail(childPath(path, "speed"), "missing (give it here or at the top level)");
  // One key fills two fields: the distribution the speeds are drawn from, and the optional record
  // of the Gurney formula.
  SpeedLaw law = readSpeedLaw(*speed, pathOf("speed"));
  zone.speed = law.speed;
  zone.gurney = law.gurney;
  const json* form = ownOrDefault(j, "form_coefficient", defaults.formCoefficient);
  // Unlike mass and speed, a form coefficient given nowhere is no error: it is fixed at 1.
  zone.formCoefficient =
      form ? readDistribution(*form, pathOf("form_coefficient"), DrawnKey::formCoefficient) : Distribution{Fixed{1}};
  if (const json* drag = ownOrDefault(j, "drag", defaults.drag))
    zone.machDrag = readDragTable(*drag, pathOf("drag"), defaults.flight);
  // The lower bound of 1 matters beyond the message: a count of 0 would be taken for a missing one
  // and overwritten by a share.
  if (j.contains("fragments_flown"))
    zone.fragmentsFlown =
        wholeNumber(j["fragments_flown"], childPath(path, "fragments_flown"), 1, 1'000'000'000'000ULL);
  return zone;
}

// The flown fragments of the zones without a count of their own, shared in
// proportion to their real ones: the whole part of each share first, then one
// more to those of the largest remainders (the earlier zone first on a tie).
void shareFlown(std::vector<Zone>& zones, std::uint64_t flown) {
  std::vector<std::size_t> sharing;
  double real = 0;
  // The sharing zones are picked out before any count is written, because afterwards a count of 0
  // no longer tells them from the rest. The vectors below follow positions in this list, not zone
  // indices.
  for (std::size_t i = 0; i < zones.size(); ++i)
    if (zones[i].fragmentsFlown == 0) sharing.push_back(i), real += zones[i].fragmentsReal;
  std::vector<long double> remainders;
  std::uint64_t given = 0;
  for (const std::size_t i : sharing) {
    // With 10 to share among real counts 50, 30 and 25, the shares are 4.76, 2.86 and 2.38. The
    // whole parts 4, 2 and 2 give out 8, and the two left go to the second and first zones, for 5,
    // 3 and 2.
    const long double share = static_cast<long double>(flown) * zones[i].fragmentsReal / real;
    zones[i].fragmentsFlown = static_cast<std::uint64_t>(std::floor(share));
    remainders.push_back(share - std::floor(share));
    given += zones[i].fragmentsFlown;
  }
  std::vector<std::size_t> order(sharing.size());
  std::iota(order.begin(), order.end(), 0);
  // The sort must be stable: equal remainders then keep zone order, so the same description gives
  // the same counts on each run.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
  // The whole parts fall short by less than one per zone, so one pass is enough; the bound on k
  // keeps rounding in the shares from running past the list.
  for (std::size_t k = 0; given < flown && k < order.size(); ++k, ++given) ++zones[sharing[order[k]]].fragmentsFlown;
  // Enough fragments in total does not save a very small zone: 10 shared between real counts 999
  // and 1 gives 9.99 and 0.01, so the spare one goes to the first and the second stays at 0.
  // Zone::weight() would then divide by zero.
  for (const std::size_t i : sharing)
    if (zones[i].fragmentsFlown == 0)
      fail(elementPath("zones", i),
           "its share of fragments_flown is no fragment: fly more, or give the zone its own fragments_flown");
}

// Settles the count of each zone, then numbers the fragments through the zones in order. TOTAL is
// null when the description gives no count for the whole field.
void countFlown(std::vector<Zone>& zones, const json* total) {
  std::uint64_t own = 0;
  std::size_t without = 0;
  for (const Zone& zone : zones) {
    // No overflow: at most 360 zones of at most 10^12 fragments sum to 3.6 · 10^14, well within 64
    // bits.
    own += zone.fragmentsFlown;
    if (zone.fragmentsFlown == 0) ++without;
  }
  if (!total) {
    for (std::size_t i = 0; i < zones.size(); ++i)
      if (zones[i].fragmentsFlown == 0)
        fail(childPath(elementPath("zones", i), "fragments_flown"),
             "missing (give it, or fragments_flown for the whole field)");
  } else {
    const std::uint64_t flown = wholeNumber(*total, "fragments_flown", 1, 1'000'000'000'000ULL);
    // When each zone has its own count the total adds nothing, so it is accepted only as a
    // matching repeat.
    if (without == 0 && flown != own)
      fail("fragments_flown", std::to_string(flown) + " is not the zones' " + std::to_string(own));
    // Besides the message, this keeps the subtraction below from wrapping round. With a total of
    // 100 and own counts of 60, 40 are left for the others to share.
    if (without > 0 && flown < own + without)
      fail("fragments_flown", "leaves the zones without their own count fewer than one fragment each");
    if (without > 0) shareFlown(zones, flown - own);
  }
  // Counts of 100, 50 and 25 give first indices 0, 100 and 150, so fragment 120 belongs to the
  // second zone.
  std::uint64_t first = 0;
  for (Zone& zone : zones) {
    zone.first = first;
    first += zone.fragmentsFlown;
  }
  // Still needed when no total is given, since each count was checked on its own and the sum was
  // not.
  if (first > 1'000'000'000'000ULL) fail("zones", "fly more than 1000000000000 fragments");
}

}  // namespace

bool bandsOverlap(const Band& a, const Band& b) {
  // The comparisons are strict, so bands 0 to 30 and 30 to 60 touch without overlapping. Bands
  // apart in elevation are settled here, whatever their azimuths.
  if (!(a.elevationFrom < b.elevationTo && b.elevationFrom < a.elevationTo)) return false;
  // Sectors on the circle: B turned by whole turns against A.
  const double turn = 360 * std::floor((a.azimuthFrom - b.azimuthFrom) / 360);
  // For A from 350 to 370 and B from 0 to 20 the base turn is 0. Unturned, B ends before A starts;
  // turned by 360 it runs from 360 to 380 and overlaps. For sectors up to 360 wide the base turn
  // and the next suffice; the outer two cover a quotient rounded across a whole number.
  for (const double k : {turn - 360, turn, turn + 360, turn + 720})
    if (a.azimuthFrom < b.azimuthTo + k && b.azimuthFrom + k < a.azimuthTo) return true;
  return false;
}

std::vector<Zone> readZones(const json& list, const ZoneDefaults& defaults) {
  const std::string path = "zones";
  if (!list.is_array()) fail(path, "must be a list of zones {\"elevation\": [from, to], \"fragments_real\": ..., ...}");
  if (list.empty()) fail(path, "names no zone");
  if (list.size() > maxZones) fail(path, "more than " + std::to_string(maxZones) + " zones");
  std::vector<Zone> zones;
  NameList names("zones");
  for (std::size_t i = 0; i < list.size(); ++i) {
    zones.push_back(zoneOf(list[i], elementPath(path, i), defaults, names));
    // Each zone is compared with those before it, so each pair is tested once and the later zone
    // is the one reported. The cap on zones holds this to 64620 pairs.
    for (std::size_t k = 0; k < i; ++k)
      if (bandsOverlap(zones[k].band, zones[i].band))
        fail(elementPath(path, i), "shares directions with " + elementPath(path, k) +
                                       ": zones are disjoint bands (they may touch at an edge)");
  }
  // This comes last because a zone's share depends on the real counts of the others.
  countFlown(zones, defaults.fragmentsFlown);
  return zones;
}

// Reads rows from the description and, for their checks, rows built from a CSV file. An absent
// azimuth or form coefficient stays empty, to be drawn later, while an absent weight stays 1.
MeasuredFragment readMeasuredFragment(const json& row, const std::string& path) {
  requireObject(row, path);
  onlyKeys(row, path, {"mass", "speed", "elevation", "azimuth", "form_coefficient", "weight"});
  MeasuredFragment f;
  f.mass = readQuantityValue(required(row, "mass", path), childPath(path, "mass"), DrawnKey::mass);
  f.speed = readQuantityValue(required(row, "speed", path), childPath(path, "speed"), DrawnKey::speed);
  f.elevation = readQuantityValue(required(row, "elevation", path), childPath(path, "elevation"), DrawnKey::elevation);
  if (row.contains("azimuth"))
    f.azimuth = readQuantityValue(row["azimuth"], childPath(path, "azimuth"), DrawnKey::azimuth);
  if (row.contains("form_coefficient"))
    f.formCoefficient =
        readQuantityValue(row["form_coefficient"], childPath(path, "form_coefficient"), DrawnKey::formCoefficient);
  if (row.contains("weight")) {
    f.weight = numberAtLeast(row["weight"], childPath(path, "weight"), 0, true);
    if (f.weight > mostMeasuredWeight) fail(childPath(path, "weight"), "must be at most " + shortestText(mostMeasuredWeight));
  }
  // An absent azimuth passes as 0 for this test and stays absent in the result.
  for (const double x : {f.mass, f.speed, f.elevation, f.azimuth.value_or(0)})
    if (!std::isfinite(x)) fail(path, "holds a number that is not finite");
  return f;
}

std::vector<MeasuredFragment> readMeasuredFragments(const json& list) {
  const std::string path = "fragments";
  // A string gets its own message before the general test, which would say no more than that it is
  // not a list.
  if (list.is_string())
    fail(path, "a CSV file of fragments is read where the description is read from a file, relative to it");
  if (!list.is_array()) fail(path, "must be a list of fragments {\"mass\": ..., \"speed\": ..., \"elevation\": ...}");
  if (list.empty()) fail(path, "holds no fragment");
  if (list.size() > maxMeasuredFragments)
    fail(path, "more than " + std::to_string(maxMeasuredFragments) + " fragments");
  std::vector<MeasuredFragment> fragments;
  for (std::size_t i = 0; i < list.size(); ++i) fragments.push_back(readMeasuredFragment(list[i], elementPath(path, i)));
  return fragments;
}

// PATH is what gets opened, SHOWN is how messages name the file. The rows come back as JSON in the
// shape of "fragments", so both sources go through the same reader.
json measuredFragmentsCsv(const std::string& path, const std::string& shown) {
  CsvTable table;
  try {
    table = readCsvTable(path, maxMeasuredFragments, "fragments");
  } catch (const CaseInputError& error) {
    // Passed on as a failure of the "fragments" key, so that callers meet a single kind of error.
    fail("fragments", error.what());
  }
  const auto at = [&](long line) { return shown + " line " + std::to_string(line); };
  if (table.header.empty()) fail("fragments", shown + ": no header row (mass,speed,elevation,...)");
  std::vector<std::pair<std::string, std::size_t>> columns;
  // Columns are found by name, so their order in the file is free and unknown ones are ignored. A
  // header speed,note,mass,elevation pairs mass with cell 2, speed with 0 and elevation with 3.
  for (const char* name : measuredColumns) {
    std::optional<std::size_t> found;
    try {
      found = table.column(name);
    } catch (const CaseInputError& error) {
      fail("fragments", error.what());
    }
    const bool optional = std::string_view(name) != "mass" && std::string_view(name) != "speed" &&
                          std::string_view(name) != "elevation";
    if (!found && !optional)
      fail("fragments", at(table.headerLine) + ": no column " + name + " (the header names mass, speed and elevation)");
    if (found) columns.emplace_back(name, *found);
  }
  if (table.rows.empty()) fail("fragments", shown + ": holds no fragment");
  json rows = json::array();
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    // A row cut short would fly with its missing cells' defaults (a weight of
    // 1), and one too long holds a value no column names: neither is a row.
    if (table.rows[r].size() != table.header.size())
      fail("fragments", at(table.lines[r]) + ": " + std::to_string(table.rows[r].size()) + " cells, where the header has " +
                            std::to_string(table.header.size()));
    json row = json::object();
    for (const auto& [name, c] : columns) {
      const std::string& cell = table.rows[r][c];
      // A blank cell leaves its key out of the row. In an optional column that means no value; in
      // a required one the check below reports it as missing.
      const std::optional<double> value = csvNumber(cell);
      if (value) row[name] = *value;
      else if (cell.find_first_not_of(" \t") != std::string::npos)
        fail("fragments", at(table.lines[r]) + ": " + name + ": " + quotedForMessage(cell) + " is not a number");
    }
    try {
      // The result is dropped: the call is made for its checks, while the line number is still at
      // hand for the message.
      readMeasuredFragment(row, "");
    } catch (const FieldDescriptionError& error) {
      fail("fragments", at(table.lines[r]) + ": " + error.what());
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace fragtraj::field

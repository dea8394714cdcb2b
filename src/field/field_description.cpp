// Reading a field description: every key checked, the first fault named by
// its key path in one line. Shared entries go through the form's checker.
#include "field/field_description.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>
#include <string_view>

#include "base/json_check.h"
#include "base/message_text.h"
#include "base/number_text.h"
#include "base/text_digest.h"
#include "base/units.h"
#include "base/entry_check.h"
#include "field/description_bounds.h"
#include "field/description_distributions.h"
#include "field/description_names.h"
#include "field/description_values.h"

namespace fragtraj::field {

// Turns a field description's JSON into a FieldDescription, stopping at the first fault with an
// error that names the key. readDescription makes JSON of the text; parseFieldDescription then
// hands each part to a reader that fills in one shared FieldDescription. The order of the readers
// counts: the flight comes before the drag table, tolerance and zones, the rings before the site,
// and the site before the exposures. The fragments come from one of three sources, and zones and
// measured rows also build the weights. The texts here stand in entry order and pass through
// checkEntry as typed ones do.
const std::array<const char*, entryCount> defaultEntryTexts{
    "0", "0", "45", "800", "15", "21", "760", ".5", "1", ".01", "7800", "0", "0", "1"};

// Decides by name rather than by position, so the order of the entries may change without touching
// this. ENTRY must be an index within entryNames.
bool entrySetPerFragment(std::size_t entry) {
  const std::string_view name = entryNames[entry];
  return name == "angle" || name == "speed" || name == "mass" || name == "form_coefficient" ||
         name == "range_wind" || name == "cross_wind";
}

// Needs the zones sorted by their first index, with the first zone starting at 0. An index past
// the last fragment would still be answered with the last zone, so callers keep INDEX below
// fragmentsFlown.
std::size_t FieldDescription::zoneOf(std::uint64_t index) const {
  // Finds the first zone that starts after INDEX; the zone wanted is the one before it. With zones
  // starting at 0, 100 and 250, index 100 finds the third zone and gives 1, and index 300 finds
  // the end and gives 2.
  const auto after = std::upper_bound(zones.begin(), zones.end(), index,
                                      [](std::uint64_t i, const Zone& zone) { return i < zone.first; });
  // The subtraction relies on some zone starting at or before INDEX: without one, 0 - 1 would wrap
  // round to a huge zone number.
  return static_cast<std::size_t>(after - zones.begin()) - 1;
}

namespace {

using nlohmann::json;

std::string child(const std::string& path, std::string_view key) { return childPath(path, key); }

std::string element(const std::string& path, std::size_t index) { return elementPath(path, index); }

}  // namespace

// Sorts the value by how JSON holds it (unsigned, signed or floating), brings each kind to 64
// unsigned bits, and tests LEAST and MOST once at the end.
std::uint64_t wholeNumber(const json& value, const std::string& path, std::uint64_t least,
                          std::uint64_t most) {
  std::uint64_t n = 0;
  // The second test takes a signed integer that is not negative, as JSON built in code may hold;
  // parsed text gives such numbers as unsigned.
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    n = value.get<std::uint64_t>();
  } else if (value.is_number_integer()) {
    fail(path, "must not be negative");
  } else if (value.is_number_float()) {
    const double x = value.get<double>();
    if (x < 0) fail(path, "must not be negative");
    // 1e5 and 3.0 equal their floor and pass; 2.5 does not.
    if (x != std::floor(x)) fail(path, "must be a whole number");
    // Must come before the cast: converting a double of 2^64 or more to 64 unsigned bits is
    // undefined. An infinity equals its own floor and is stopped here too.
    if (x >= 0x1p64) fail(path, "must be at most " + std::to_string(most));
    n = static_cast<std::uint64_t>(x);
  } else {
    fail(path, "must be a whole number");
  }
  if (n < least) fail(path, least == 1 ? "must be at least 1" : "too small");
  if (n > most) fail(path, "must be at most " + std::to_string(most));
  return n;
}

namespace {

// Fills every entry with its default first, then overwrites those the description gives. Entries
// set per fragment keep their default here, since a description may not give them.
void readEntries(const json& j, FieldDescription& description) {
  for (std::size_t i = 0; i < entryCount; ++i) description.entries[i] = checkEntry(defaultEntryTexts[i]).value;
  const std::string path = "entries";
  requireObject(j, path);
  for (const auto& [key, text] : j.items()) {
    const std::string at = child(path, key);
    const auto index = entryIndex(key);
    if (!index) fail(at, "unknown entry");
    if (entrySetPerFragment(*index)) {
      // Both winds are worked out from the one "wind" object, so the message points there instead
      // of to a key of the entry's own name.
      const bool wind = key == "range_wind" || key == "cross_wind";
      fail(at, wind ? "set for each fragment from \"wind\"" : "set for each fragment by \"" + key + "\"");
    }
    // A bare JSON number is refused: entries are kept as text so that checkEntry reads them by the
    // same rules as the defaults.
    if (!text.is_string()) fail(at, "must be a string (the text as typed, e.g. \"760\")");
    const EntryCheck check = checkEntry(text.get<std::string>());
    if (!check.accepted) fail(at, quotedForMessage(text.get<std::string>()) + " is not a number");
    description.entries[*index] = check.value;
  }
}

// Both lengths are checked before the division below. A width larger than "to" is allowed and
// gives a single ring: width 500 and to 200 make ceil(0.4) = 1.
void readRings(const json& j, FieldDescription& description) {
  const std::string path = "rings";
  requireObject(j, path);
  onlyKeys(j, path, {"width", "to"});
  description.rings.width = numberAtLeast(required(j, "width", path), "rings.width", 0, true);
  description.rings.to = numberAtLeast(required(j, "to", path), "rings.to", 0, true);
  checkWithin(description.rings.width, leastRingWidthM, mostRingsToM, "m", "rings.width");
  checkWithin(description.rings.to, leastRingWidthM, mostRingsToM, "m", "rings.to");
  // Rounds up so that the last ring takes what is left: to 1000 with width 300 gives 4 rings, the
  // last from 900 to 1000 m. The count stays a double until it is known to be small enough to
  // convert.
  const double count = std::ceil(description.rings.to / description.rings.width);
  if (count > 1e6) fail(path, "more than 1000000 rings");
  description.rings.count = static_cast<std::size_t>(count);
  // A quotient a hair above a whole number must not add a sliver of a ring.
  if (description.rings.count > 1 &&
      static_cast<double>(description.rings.count - 1) * description.rings.width >= description.rings.to)
    --description.rings.count;
}

// "energy" (J) and "area" (m²) of one criterion, or "energy_ftlbf" and
// "area_ft2" as the published criteria state them, each as today's when left
// out. A criterion is in one system: a mix reads as a slip.
void readCriterionValues(const json& j, const std::string& path, HazardCriterion& criterion) {
  // Each system is spotted by either of its keys, so "energy" beside "area_ft2" is refused as well
  // as two energies.
  const bool si = j.contains("energy") || j.contains("area");
  const bool us = j.contains("energy_ftlbf") || j.contains("area_ft2");
  if (si && us)
    fail(path, "mixes SI keys (\"energy\", \"area\") with US ones (\"energy_ftlbf\", \"area_ft2\"): use one kind");
  // SCALE is the number of SI units in one unit of the key. The bounds are SI, so they are divided
  // by it to test the number in the unit it was written in, and a fault then quotes that unit. The
  // result is SI: 600 ft² returns about 55.7 m².
  const auto read = [&](const char* key, double scale, double least, double most, std::string_view unit) {
    const std::string at = child(path, key);
    const double x = numberAtLeast(j[key], at, 0, true);
    checkWithin(x, least / scale, most / scale, unit, at);
    return x * scale;
  };
  // Each key is tested with contains before it is read, because operator[] on a const object needs
  // the key to exist. A key left out leaves the criterion's default alone.
  if (j.contains("energy")) criterion.energyJ = read("energy", 1, leastEnergyJ, mostEnergyJ, "J");
  if (j.contains("area")) criterion.areaM2 = read("area", 1, leastAreaM2, mostAreaM2, "m²");
  if (j.contains("energy_ftlbf"))
    criterion.energyJ = read("energy_ftlbf", joulesPerFootPound, leastEnergyJ, mostEnergyJ, "ft·lbf");
  if (j.contains("area_ft2"))
    criterion.areaM2 = read("area_ft2", squareMetresPerSquareFoot, leastAreaM2, mostAreaM2, "ft²");
}

// An empty object is accepted and gives the default criterion. The name stays empty, which marks
// the single criterion of "hazard".
HazardCriterion hazardCriterion(const json& j) {
  requireObject(j, "hazard");
  onlyKeys(j, "hazard", {"energy", "area", "energy_ftlbf", "area_ft2"});
  HazardCriterion criterion;
  readCriterionValues(j, "hazard", criterion);
  return criterion;
}

// Keeps the list's order, since tallies and partial results refer to a criterion by its position
// in it.
std::vector<HazardCriterion> hazardList(const json& j) {
  const std::string path = "hazards";
  if (!j.is_array()) fail(path, "must be a list of {\"name\": ..., \"energy\": ..., \"area\": ...}");
  // Refused because a description holds at least one criterion, and the code that uses it may take
  // the first without asking.
  if (j.empty()) fail(path, "names no criterion");
  if (j.size() > maxHazards) fail(path, "more than " + std::to_string(maxHazards) + " criteria");
  std::vector<HazardCriterion> criteria;
  NameList names("criteria");
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string at = element(path, i);
    requireObject(j[i], at);
    onlyKeys(j[i], at, {"name", "energy", "area", "energy_ftlbf", "area_ft2"});
    const json& name = required(j[i], "name", at);
    if (!name.is_string()) fail(child(at, "name"), "must be a string");
    // Sets the name alone; energy and area start from their defaults and are replaced by the keys
    // given.
    HazardCriterion criterion{name.get<std::string>()};
    names.add(criterion.name, child(at, "name"));
    readCriterionValues(j[i], at, criterion);
    criteria.push_back(criterion);
  }
  return criteria;
}

std::string metres(double value) { return shortestText(value) + " m"; }

// Latitude and longitude, and which north the bearings are from; a site whose
// rings reach a pole or cross the antimeridian has no map in one piece.
void readSiteOnTheEarth(const json& j, FieldDescription& description) {
  const std::string path = "site";
  requireObject(j, path);
  onlyKeys(j, path, {"latitude", "longitude", "north", "grid"});
  Site site;
  site.position.latitude = number(required(j, "latitude", path), "site.latitude");
  // Written as a negated "within" so that a NaN, which fails every comparison, is refused too. The
  // longitude is tested the same way.
  if (!(std::abs(site.position.latitude) <= 90)) fail("site.latitude", "must be from -90 to 90 degrees");
  site.position.longitude = number(required(j, "longitude", path), "site.longitude");
  if (!(std::abs(site.position.longitude) <= 180)) fail("site.longitude", "must be from -180 to 180 degrees");
  std::string north = "true";
  if (j.contains("north")) {
    // The type is tested first, so a number or null gets the same message as a wrong word.
    if (!j["north"].is_string() || (j["north"] != "true" && j["north"] != "grid"))
      fail("site.north", "must be \"true\" or \"grid\"");
    north = j["north"].get<std::string>();
  }
  // The grid is needed just when the bearings are from grid north. Its convergence at the site
  // becomes the true azimuth of the description's north, which trueAzimuth later adds to each
  // bearing; with true north it stays 0.
  if (north == "grid") {
    const json& grid = required(j, "grid", path);
    if (!grid.is_string()) fail("site.grid", "must be a text naming a projected CRS (e.g. \"EPSG:32633\")");
    site.grid = grid.get<std::string>();
    try {
      site.gridNorthDeg = geo::gridConvergenceDeg(site.grid, site.position);
    } catch (const geo::GridError& error) {
      fail("site.grid", quotedForMessage(site.grid) + " " + error.what());
    }
  } else if (j.contains("grid")) {
    // A grid beside true north would have no effect on the bearings, so it is refused rather than
    // ignored.
    fail("site.grid", "given with true north: add \"north\": \"grid\" if the bearings are grid bearings");
  }
  // A metre past the rings covers the chords drawn inside each circle.
  const double reach = description.rings.to + 1;
  // Measures to the pole of the site's own hemisphere, the nearer one; on the equator both are
  // equally far. At latitude 89.99 the pole is about 1.1 km away, so rings to 2000 m are refused.
  // This needs rings.to, so the rings must have been read already.
  if (geo::inverse(site.position, {site.position.longitude, site.position.latitude < 0 ? -90.0 : 90.0}).distance <=
      reach)
    fail(path, "the rings (to " + metres(description.rings.to) + ") reach a pole: no map is drawn there");
  // Walks the full circle at REACH round the site. The test counts on longitudes that run on past
  // 180 instead of jumping to the other sign.
  for (const geo::LonLat point : geo::arcPoints(site.position, reach, 0, 360))
    if (std::abs(point.longitude) > 180)
      fail(path, "the rings (to " + metres(description.rings.to) + ") cross the antimeridian: no map is drawn there");
  // Stored last, so the description gets a site only when every check has passed.
  description.site = site;
}

// A ModuleError from the geodesy calls has no key path, so it is reported here under "site".
// Faults already named by key are of another type and pass through unchanged.
void readSite(const json& j, FieldDescription& description) {
  try {
    readSiteOnTheEarth(j, description);
  } catch (const geo::ModuleError& error) {
    fail("site", error.what());
  }
}


// Keys the fragments' source sets, refused beside it.
void refuseBeside(const json& given, const char* source, std::initializer_list<const char*> keys, const char* why) {
  // The first key of the list that is present is the one named, whatever its place in the
  // description.
  for (const char* key : keys)
    if (given.contains(key)) fail(key, std::string("given with \"") + source + "\": " + why);
}

// The top level's distributions are drawn for every fragment, unless the
// fragments come from zones or were measured.
void readDrawnDistributions(const json& given, FieldDescription& description) {
  // Leaves the weights as they are by default, since these fragments all weigh the same:
  // fragmentsReal over fragmentsFlown.
  description.mass = readDistribution(required(given, "mass", ""), "mass", DrawnKey::mass);
  SpeedLaw speed = readSpeedLaw(required(given, "speed", ""), "speed");
  description.speed = speed.speed;
  description.gurney = speed.gurney;
  description.elevation = readDistribution(required(given, "elevation", ""), "elevation", DrawnKey::elevation);
  description.fragmentsReal = numberAtLeast(required(given, "fragments_real", ""), "fragments_real", 0, true);
  // At least 1, because weight() divides by this count.
  description.fragmentsFlown =
      wholeNumber(required(given, "fragments_flown", ""), "fragments_flown", 1, 1'000'000'000'000ULL);
}

// Reads the shared mass and speed, then the zones, and derives the totals and weights from the
// zones.
void readZoneSource(const json& given, FieldDescription& description) {
  refuseBeside(given, "zones", {"elevation", "azimuth", "fragments_real"}, "each zone gives its own");
  // The top level's mass and speed serve the zones that give none; checked even when none takes them.
  if (given.contains("mass")) description.mass = readDistribution(given["mass"], "mass", DrawnKey::mass);
  if (given.contains("speed")) {
    SpeedLaw speed = readSpeedLaw(given["speed"], "speed");
    description.speed = speed.speed;
    description.gurney = speed.gurney;
  }
  // Gives the zone reader the raw JSON of a top-level key, or null when it is absent. The pointers
  // lead into GIVEN, so they hold only while it lives.
  const auto at = [&given](const char* key) { return given.contains(key) ? &given[key] : nullptr; };
  description.zones = readZones(given["zones"], {at("mass"), at("speed"), at("form_coefficient"), at("drag"),
                                                 at("fragments_flown"), description.flight});
  std::vector<WeightGroup> groups;
  for (const Zone& zone : description.zones) {
    description.fragmentsReal += zone.fragmentsReal;
    // A group is the index it starts at and the weight of its fragments; it runs up to the next
    // group's start.
    groups.push_back({zone.first, zone.weight()});
  }
  const Zone& last = description.zones.back();
  // The last zone's end is the total, as zones follow one another: zones of 100 and 250 fragments
  // start at 0 and 100 and give 350. The weights need this total to close the last group.
  description.fragmentsFlown = last.first + last.fragmentsFlown;
  description.weights = FragmentWeights(groups, description.fragmentsFlown);
}

void readMeasuredSource(const json& given, FieldDescription& description) {
  refuseBeside(given, "fragments", {"mass", "speed", "elevation", "fragments_real", "fragments_flown"},
               "each fragment's row gives it");
  description.measured = readMeasuredFragments(given["fragments"]);
  std::vector<WeightGroup> groups;
  for (const MeasuredFragment& f : description.measured) {
    // Each row is a group of its own, numbered by the groups before it. Rows weighing 2, 1 and 3
    // start at 0, 1 and 2, and give 6 real fragments for 3 flown, a mean weight of 2.
    groups.push_back({groups.size(), f.weight});
    description.fragmentsReal += f.weight;
  }
  description.fragmentsFlown = description.measured.size();
  description.weights = FragmentWeights(groups, description.fragmentsFlown);
}

void readFragmentSource(const json& given, FieldDescription& description) {
  // Left out, the azimuth is uniform over the full circle. It is set before the source is chosen;
  // a field of zones keeps this default, since "azimuth" is refused beside "zones".
  description.azimuth = given.contains("azimuth") ? readDistribution(given["azimuth"], "azimuth", DrawnKey::azimuth)
                                                  : Distribution{Uniform{0, 360}};
  description.formCoefficient =
      given.contains("form_coefficient")
          ? readDistribution(given["form_coefficient"], "form_coefficient", DrawnKey::formCoefficient)
          : Distribution{Fixed{1}};
  // Tested before the choice below, which would otherwise take the zones and pass over the
  // measured fragments.
  if (given.contains("zones") && given.contains("fragments"))
    fail("zones", "given with \"fragments\": the fragments are measured, or drawn by zones, not both");
  if (given.contains("zones")) readZoneSource(given, description);
  else if (given.contains("fragments")) readMeasuredSource(given, description);
  else readDrawnDistributions(given, description);
}

// The accurate flight's tolerance, within the bounds --rtol takes.
double readRtol(const json& j, Flight flight) {
  if (flight != Flight::accurate)
    fail("rtol", "the accurate flight's tolerance: the calculator's flight takes none (\"flight\": \"calculator\")");
  const double rtol = number(j, "rtol");
  if (!flight::rtolWithinBounds(rtol)) fail("rtol", std::string("must be ") + flight::rtolBounds);
  return rtol;
}

}  // namespace

json readDescription(const std::string& text) {
  // A fault brings its own path, so faults in the text and faults in a key reach the caller as the
  // same kind of error.
  if (const std::optional<JsonFault> fault = checkJson(text)) fail(fault->path, fault->message);
  return json::parse(text);
}

FieldDescription parseFieldDescription(const json& given) {
  requireObject(given, "");
  // A key outside this list is refused, so a misspelt optional key cannot pass for one left out. A
  // new key must be added here as well as read below.
  onlyKeys(given, "",
           {"title", "note", "flight", "entries", "mass", "speed", "elevation", "azimuth", "form_coefficient", "wind",
            "fragments_real", "fragments_flown", "seed", "rings", "sectors", "range_bin", "hazard", "hazards", "site", "exposures", "drag",
            "zones", "fragments", "rtol"});
  FieldDescription description;
  if (given.contains("flight")) {
    const json& flight = given["flight"];
    // A value that is not a string takes the same way out as an unknown name.
    const std::optional<Flight> chosen = flight.is_string() ? parseFlight(flight.get<std::string>()) : std::nullopt;
    if (!chosen) fail("flight", "must be \"accurate\" or \"calculator\"");
    description.flight = *chosen;
  }
  if (given.contains("drag")) description.machDrag = readDragTable(given["drag"], "drag", description.flight);
  if (given.contains("rtol")) description.rtol = readRtol(given["rtol"], description.flight);
  // Without "entries" an empty object is passed, so that the defaults are still filled in.
  readEntries(given.contains("entries") ? given["entries"] : json::object(), description);
  // Title and note are checked but get no field of their own; they stay in the JSON kept below and
  // count towards the hash.
  for (const char* text : {"title", "note"}) {
    if (given.contains(text) && !given[text].is_string()) fail(text, "must be a string");
  }
  readFragmentSource(given, description);
  if (given.contains("wind")) {
    const json& wind = given["wind"];
    requireObject(wind, "wind");
    onlyKeys(wind, "wind", {"speed", "direction"});
    description.windSpeed = numberAtLeast(required(wind, "speed", "wind"), "wind.speed", 0, false);
    description.windFromDeg = number(required(wind, "direction", "wind"), "wind.direction");
  }
  description.seed = wholeNumber(required(given, "seed", ""), "seed", 0, UINT64_MAX);
  readRings(required(given, "rings", ""), description);
  if (given.contains("sectors"))
    description.sectors = static_cast<unsigned>(wholeNumber(given["sectors"], "sectors", 1, 3600));
  // Multiplied as doubles so the product cannot wrap round. 1000000 rings with 10 sectors just
  // pass; with 11 they are refused.
  if (static_cast<double>(description.rings.count) * description.sectors > 1e7)
    fail("sectors", "rings × sectors exceeds 10000000 cells");
  if (given.contains("range_bin"))
    description.rangeBin = numberAtLeast(given["range_bin"], "range_bin", 0, true);
  // Outside the test for the key, so the default bin is also checked against the rings given.
  checkRangeBin(description.rangeBin, description.rings.to, "range_bin");
  if (given.contains("hazard") && given.contains("hazards"))
    fail("hazards", "given with \"hazard\": one criterion or a list of them, not both");
  if (given.contains("hazard")) description.hazards = {hazardCriterion(given["hazard"])};
  if (given.contains("hazards")) {
    description.hazards = hazardList(given["hazards"]);
    // Tells a list of one from a single "hazard", which partial results write differently. The
    // bound below counts criteria too: 2000 rings of 360 sectors pass with 13 criteria (9360000)
    // and fail with 14 (10080000).
    description.hazardsListed = true;
    // Each criterion keeps a count per cell: the cells' bound holds for them all.
    if (static_cast<double>(description.rings.count) * description.sectors * description.hazards.size() > 1e7)
      fail("hazards", "rings × sectors × criteria exceeds 10000000 cells");
  }
  if (given.contains("site")) readSite(given["site"], description);
  if (given.contains("exposures")) description.exposures = readExposures(given["exposures"], description.site);
  description.json = given;
  // Object keys are held sorted, so spacing and key order in the file do not change the hash. The
  // way a number is written can: 1e5 is dumped as 100000.0 and 100000 without a fraction. A
  // default spelled out also gives another hash than one left out.
  description.hash = fnv1a64Hex(given.dump());
  return description;
}

}  // namespace fragtraj::field

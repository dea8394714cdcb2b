// Reading a field description: every key checked, the first fault named by
// its key path in one line. Shared entries go through the form's checker.
#include "field/field_description.h"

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
#include "field/description_names.h"
#include "field/description_values.h"

namespace fragtraj::field {

const std::array<const char*, entryCount> defaultEntryTexts{
    "0", "0", "45", "800", "15", "21", "760", ".5", "1", ".01", "7800", "0", "0", "1"};

bool entrySetPerFragment(std::size_t entry) {
  const std::string_view name = entryNames[entry];
  return name == "angle" || name == "speed" || name == "mass" || name == "form_coefficient" ||
         name == "range_wind" || name == "cross_wind";
}

namespace {

using nlohmann::json;

std::string child(const std::string& path, std::string_view key) { return childPath(path, key); }

std::string element(const std::string& path, std::size_t index) { return elementPath(path, index); }

}  // namespace

std::uint64_t wholeNumber(const json& value, const std::string& path, std::uint64_t least,
                          std::uint64_t most) {
  std::uint64_t n = 0;
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    n = value.get<std::uint64_t>();
  } else if (value.is_number_integer()) {
    fail(path, "must not be negative");
  } else if (value.is_number_float()) {
    const double x = value.get<double>();
    if (x < 0) fail(path, "must not be negative");
    if (x != std::floor(x)) fail(path, "must be a whole number");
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

// What each quantity accepts: its kinds and the bounds of its values.
struct Quantity {
  std::string_view name;
  std::initializer_list<std::string_view> kinds;
  double least;        // smallest allowed value
  bool leastStrict;    // the least value itself is refused
  double most;         // largest allowed value (elevations)
  bool bandAngles;     // from/to are an angle band (elevation) or a sector (azimuth)
};

double value(const json& j, const std::string& path, const Quantity& q) {
  const double x = numberAtLeast(j, path, q.least, q.leastStrict);
  if (x > q.most) fail(path, "must be at most " + shortestText(q.most));
  return x;
}

// from < to, both within the quantity's bounds; azimuth sectors span at most 360°.
std::pair<double, double> band(const json& j, const std::string& path, const Quantity& q) {
  requireObject(j, path);
  onlyKeys(j, path, {"from", "to"});
  const double from = value(required(j, "from", path), child(path, "from"), q);
  const double to = value(required(j, "to", path), child(path, "to"), q);
  if (!(to > from)) {
    fail(path, std::string(q.name == "azimuth" ? "empty sector" : "empty band") +
                   " (to must exceed from)");
  }
  if (q.name == "azimuth" && to - from > 360) fail(path, "a sector spans at most 360 degrees");
  return {from, to};
}

BinTable table(const json& j, const std::string& path, const Quantity& q, bool isotropic) {
  if (!j.is_array()) fail(path, "must be an array of [from, to, count]");
  if (j.empty()) fail(path, "has no bins");
  BinTable result;
  result.isotropicWithin = isotropic;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string at = element(path, i);
    const json& row = j[i];
    if (!row.is_array() || row.size() != 3) fail(at, "must be [from, to, count]");
    // A bin's edges may touch the least value: what is drawn lies inside the bin.
    const Quantity edges{q.name, q.kinds, q.least, false, q.most, q.bandAngles};
    Bin bin;
    bin.from = value(row[0], element(at, 0), edges);
    bin.to = value(row[1], element(at, 1), edges);
    if (!(bin.to > bin.from)) fail(at, "empty bin (to must exceed from)");
    bin.count = wholeNumber(row[2], element(at, 2), 0, std::uint64_t{1} << 53);
    result.total += bin.count;
    if (result.total > (std::uint64_t{1} << 53)) fail(path, "counts too large");
    result.bins.push_back(bin);
  }
  if (result.total == 0) fail(path, "every count is 0");
  return result;
}

Distribution distribution(const json& j, const std::string& path, const Quantity& q) {
  std::string kinds;
  for (const std::string_view kind : q.kinds) kinds += (kinds.empty() ? "" : ", ") + std::string(kind);
  if (!j.is_object() || j.size() != 1) fail(path, "must be an object with one key: " + kinds);
  const std::string kind = j.begin().key();
  const json& body = j.begin().value();
  const std::string at = child(path, kind);
  bool known = false;
  for (const std::string_view k : q.kinds) known = known || kind == k;
  if (!known) fail(at, "unknown kind (one of " + kinds + ")");

  // Parameters of a spread (sd, sigma) are not values of the quantity.
  const auto spread = [&](const char* key) {
    return numberAtLeast(required(body, key, at), child(at, key), 0, false);
  };
  if (kind == "fixed") return Fixed{value(body, at, q)};
  if (kind == "uniform") {
    const auto [from, to] = band(body, at, q);
    return Uniform{from, to};
  }
  if (kind == "isotropic") {
    const auto [from, to] = band(body, at, q);
    return Isotropic{from, to};
  }
  if (kind == "table" || kind == "zones") return table(body, at, q, kind == "zones");
  requireObject(body, at);
  if (kind == "mott") {
    onlyKeys(body, at, {"mu", "from"});
    const double mu = numberAtLeast(required(body, "mu", at), child(at, "mu"), 0, true);
    const double from =
        body.contains("from") ? numberAtLeast(body["from"], child(at, "from"), 0, false) : 0;
    return Mott{mu, from};
  }
  if (kind == "lognormal") {
    onlyKeys(body, at, {"median", "sigma"});
    return Lognormal{numberAtLeast(required(body, "median", at), child(at, "median"), 0, true),
                     spread("sigma")};
  }
  // A normal is only offered for positive quantities, and truncated at zero
  // by drawing again: a positive mean keeps the draws replaced below one in two.
  onlyKeys(body, at, {"mean", "sd"});  // normal
  return Normal{numberAtLeast(required(body, "mean", at), child(at, "mean"), 0, true), spread("sd")};
}

constexpr double unbounded = HUGE_VAL;

const Quantity massQuantity{"mass", {"fixed", "mott", "lognormal", "table"}, 0, true, unbounded, false};
const Quantity speedQuantity{"speed", {"fixed", "normal", "uniform", "gurney"}, 0, false, unbounded, false};
const Quantity elevationQuantity{
    "elevation", {"fixed", "isotropic", "uniform", "zones"}, -90, false, 90, true};
const Quantity azimuthQuantity{"azimuth", {"fixed", "uniform"}, -unbounded, false, unbounded, true};
const Quantity formQuantity{
    "form_coefficient", {"fixed", "uniform", "normal"}, 0, false, unbounded, false};

// {"charge_to_metal": C/M, "constant": √(2E), "shape": …, "sd": s (optional)}:
// fixed at the Gurney speed, or a normal about it with a spread.
GurneySpeed gurneySpeedOf(const json& j, const std::string& path) {
  requireObject(j, path);
  onlyKeys(j, path, {"charge_to_metal", "constant", "shape", "sd"});
  GurneySpeed gurney;
  gurney.chargeToMetal =
      numberAtLeast(required(j, "charge_to_metal", path), child(path, "charge_to_metal"), 0, true);
  gurney.constant = numberAtLeast(required(j, "constant", path), child(path, "constant"), 0, true);
  const json& shape = required(j, "shape", path);
  std::string shapes;
  for (const GurneyShape s : gurneyShapes) shapes += (shapes.empty() ? "\"" : ", \"") + std::string(gurneyShapeName(s)) + "\"";
  const std::optional<GurneyShape> named = shape.is_string() ? gurneyShapeNamed(shape.get<std::string>()) : std::nullopt;
  if (!named) fail(child(path, "shape"), "must be one of " + shapes);
  gurney.shape = *named;
  if (j.contains("sd")) gurney.sd = numberAtLeast(j["sd"], child(path, "sd"), 0, false);
  gurney.speed = gurneySpeed(gurney.shape, gurney.chargeToMetal, gurney.constant);
  if (!std::isfinite(gurney.speed)) fail(path, "gives no finite speed");
  return gurney;
}

void readSpeed(const json& j, FieldDescription& description) {
  if (!(j.is_object() && j.size() == 1 && j.contains("gurney"))) {
    description.speed = distribution(j, "speed", speedQuantity);
    return;
  }
  description.gurney = gurneySpeedOf(j["gurney"], "speed.gurney");
  const GurneySpeed& gurney = *description.gurney;
  description.speed = gurney.sd > 0 ? Distribution{Normal{gurney.speed, gurney.sd}} : Distribution{Fixed{gurney.speed}};
}

void readEntries(const json& j, FieldDescription& description) {
  for (std::size_t i = 0; i < entryCount; ++i) description.entries[i] = checkEntry(defaultEntryTexts[i]).value;
  const std::string path = "entries";
  requireObject(j, path);
  for (const auto& [key, text] : j.items()) {
    const std::string at = child(path, key);
    const auto index = entryIndex(key);
    if (!index) fail(at, "unknown entry");
    if (entrySetPerFragment(*index)) {
      const bool wind = key == "range_wind" || key == "cross_wind";
      fail(at, wind ? "set for each fragment from \"wind\"" : "set for each fragment by \"" + key + "\"");
    }
    if (!text.is_string()) fail(at, "must be a string (the text as typed, e.g. \"760\")");
    const EntryCheck check = checkEntry(text.get<std::string>());
    if (!check.accepted) fail(at, quotedForMessage(text.get<std::string>()) + " is not a number");
    description.entries[*index] = check.value;
  }
}

void readRings(const json& j, FieldDescription& description) {
  const std::string path = "rings";
  requireObject(j, path);
  onlyKeys(j, path, {"width", "to"});
  description.rings.width = numberAtLeast(required(j, "width", path), "rings.width", 0, true);
  description.rings.to = numberAtLeast(required(j, "to", path), "rings.to", 0, true);
  checkWithin(description.rings.width, leastRingWidthM, mostRingsToM, "m", "rings.width");
  checkWithin(description.rings.to, leastRingWidthM, mostRingsToM, "m", "rings.to");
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
  const bool si = j.contains("energy") || j.contains("area");
  const bool us = j.contains("energy_ftlbf") || j.contains("area_ft2");
  if (si && us)
    fail(path, "mixes SI keys (\"energy\", \"area\") with US ones (\"energy_ftlbf\", \"area_ft2\"): use one kind");
  const auto read = [&](const char* key, double scale, double least, double most, std::string_view unit) {
    const std::string at = child(path, key);
    const double x = numberAtLeast(j[key], at, 0, true);
    checkWithin(x, least / scale, most / scale, unit, at);
    return x * scale;
  };
  if (j.contains("energy")) criterion.energyJ = read("energy", 1, leastEnergyJ, mostEnergyJ, "J");
  if (j.contains("area")) criterion.areaM2 = read("area", 1, leastAreaM2, mostAreaM2, "m²");
  if (j.contains("energy_ftlbf"))
    criterion.energyJ = read("energy_ftlbf", joulesPerFootPound, leastEnergyJ, mostEnergyJ, "ft·lbf");
  if (j.contains("area_ft2"))
    criterion.areaM2 = read("area_ft2", squareMetresPerSquareFoot, leastAreaM2, mostAreaM2, "ft²");
}

HazardCriterion hazardCriterion(const json& j) {
  requireObject(j, "hazard");
  onlyKeys(j, "hazard", {"energy", "area", "energy_ftlbf", "area_ft2"});
  HazardCriterion criterion;
  readCriterionValues(j, "hazard", criterion);
  return criterion;
}

std::vector<HazardCriterion> hazardList(const json& j) {
  const std::string path = "hazards";
  if (!j.is_array()) fail(path, "must be a list of {\"name\": ..., \"energy\": ..., \"area\": ...}");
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
  if (!(std::abs(site.position.latitude) <= 90)) fail("site.latitude", "must be from -90 to 90 degrees");
  site.position.longitude = number(required(j, "longitude", path), "site.longitude");
  if (!(std::abs(site.position.longitude) <= 180)) fail("site.longitude", "must be from -180 to 180 degrees");
  std::string north = "true";
  if (j.contains("north")) {
    if (!j["north"].is_string() || (j["north"] != "true" && j["north"] != "grid"))
      fail("site.north", "must be \"true\" or \"grid\"");
    north = j["north"].get<std::string>();
  }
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
    fail("site.grid", "given with true north: add \"north\": \"grid\" if the bearings are grid bearings");
  }
  // A metre past the rings covers the chords drawn inside each circle.
  const double reach = description.rings.to + 1;
  if (geo::inverse(site.position, {site.position.longitude, site.position.latitude < 0 ? -90.0 : 90.0}).distance <=
      reach)
    fail(path, "the rings (to " + metres(description.rings.to) + ") reach a pole: no map is drawn there");
  for (const geo::LonLat point : geo::arcPoints(site.position, reach, 0, 360))
    if (std::abs(point.longitude) > 180)
      fail(path, "the rings (to " + metres(description.rings.to) + ") cross the antimeridian: no map is drawn there");
  description.site = site;
}

void readSite(const json& j, FieldDescription& description) {
  try {
    readSiteOnTheEarth(j, description);
  } catch (const geo::ModuleError& error) {
    fail("site", error.what());
  }
}

// {"mach": [...], "factor": [...]}: a table for the accurate flight only.
void readDrag(const json& j, FieldDescription& description) {
  const std::string path = "drag";
  requireObject(j, path);
  onlyKeys(j, path, {"mach", "factor"});
  if (description.flight != Flight::accurate)
    fail(path, "the calculator's flight keeps its constant drag law: a table needs \"flight\": \"accurate\"");
  const auto column = [&](const char* key) {
    const json& list = required(j, key, path);
    const std::string at = child(path, key);
    if (!list.is_array()) fail(at, "must be a list of numbers");
    if (list.size() > flight::maxMachDragPoints)
      fail(at, "more than " + std::to_string(flight::maxMachDragPoints) + " points");
    std::vector<double> values;
    for (std::size_t i = 0; i < list.size(); ++i) values.push_back(number(list[i], element(at, i)));
    return values;
  };
  try {
    description.machDrag = std::make_shared<const flight::MachDragTable>(column("mach"), column("factor"));
  } catch (const flight::MachDragError& error) {
    fail(path, error.what());
  }
}

}  // namespace

json readDescription(const std::string& text) {
  if (const std::optional<JsonFault> fault = checkJson(text)) fail(fault->path, fault->message);
  return json::parse(text);
}

FieldDescription parseFieldDescription(const json& given) {
  requireObject(given, "");
  onlyKeys(given, "",
           {"title", "note", "flight", "entries", "mass", "speed", "elevation", "azimuth", "form_coefficient", "wind",
            "fragments_real", "fragments_flown", "seed", "rings", "sectors", "range_bin", "hazard", "hazards", "site", "exposures", "drag"});
  FieldDescription description;
  if (given.contains("flight")) {
    const json& flight = given["flight"];
    const std::optional<Flight> chosen = flight.is_string() ? parseFlight(flight.get<std::string>()) : std::nullopt;
    if (!chosen) fail("flight", "must be \"accurate\" or \"calculator\"");
    description.flight = *chosen;
  }
  if (given.contains("drag")) readDrag(given["drag"], description);
  readEntries(given.contains("entries") ? given["entries"] : json::object(), description);
  for (const char* text : {"title", "note"}) {
    if (given.contains(text) && !given[text].is_string()) fail(text, "must be a string");
  }
  description.mass = distribution(required(given, "mass", ""), "mass", massQuantity);
  readSpeed(required(given, "speed", ""), description);
  description.elevation = distribution(required(given, "elevation", ""), "elevation", elevationQuantity);
  description.azimuth = given.contains("azimuth")
                     ? distribution(given["azimuth"], "azimuth", azimuthQuantity)
                     : Distribution{Uniform{0, 360}};
  description.formCoefficient =
      given.contains("form_coefficient")
          ? distribution(given["form_coefficient"], "form_coefficient", formQuantity)
          : Distribution{Fixed{1}};
  if (given.contains("wind")) {
    const json& wind = given["wind"];
    requireObject(wind, "wind");
    onlyKeys(wind, "wind", {"speed", "direction"});
    description.windSpeed = numberAtLeast(required(wind, "speed", "wind"), "wind.speed", 0, false);
    description.windFromDeg = number(required(wind, "direction", "wind"), "wind.direction");
  }
  description.fragmentsReal =
      numberAtLeast(required(given, "fragments_real", ""), "fragments_real", 0, true);
  description.fragmentsFlown = wholeNumber(required(given, "fragments_flown", ""),
                                    "fragments_flown", 1, 1'000'000'000'000ULL);
  description.seed = wholeNumber(required(given, "seed", ""), "seed", 0, UINT64_MAX);
  readRings(required(given, "rings", ""), description);
  if (given.contains("sectors"))
    description.sectors = static_cast<unsigned>(wholeNumber(given["sectors"], "sectors", 1, 3600));
  if (static_cast<double>(description.rings.count) * description.sectors > 1e7)
    fail("sectors", "rings × sectors exceeds 10000000 cells");
  if (given.contains("range_bin"))
    description.rangeBin = numberAtLeast(given["range_bin"], "range_bin", 0, true);
  checkRangeBin(description.rangeBin, description.rings.to, "range_bin");
  if (given.contains("hazard") && given.contains("hazards"))
    fail("hazards", "given with \"hazard\": one criterion or a list of them, not both");
  if (given.contains("hazard")) description.hazards = {hazardCriterion(given["hazard"])};
  if (given.contains("hazards")) {
    description.hazards = hazardList(given["hazards"]);
    description.hazardsListed = true;
    // Each criterion keeps a count per cell: the cells' bound holds for them all.
    if (static_cast<double>(description.rings.count) * description.sectors * description.hazards.size() > 1e7)
      fail("hazards", "rings × sectors × criteria exceeds 10000000 cells");
  }
  if (given.contains("site")) readSite(given["site"], description);
  if (given.contains("exposures")) description.exposures = readExposures(given["exposures"], description.site);
  description.json = given;
  description.hash = fnv1a64Hex(given.dump());
  return description;
}

}  // namespace fragtraj::field

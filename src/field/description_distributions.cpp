// Reading the distributions a fragment is drawn from, and its drag table:
// each value within its quantity's bounds, a fault named by its key path.
#include "field/description_distributions.h"

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/json_check.h"
#include "base/number_text.h"
#include "field/description_values.h"
#include "field/field_description.h"

namespace fragtraj::field {
namespace {

using nlohmann::json;

std::string child(const std::string& path, std::string_view key) { return childPath(path, key); }

std::string element(const std::string& path, std::size_t index) { return elementPath(path, index); }

// What each quantity accepts: its kinds and the bounds of its values.
struct Quantity {
  // Goes beyond messages: band() compares it with "azimuth" to choose its wording and to apply the
  // 360 degree limit.
  std::string_view name;
  // Used both to accept a kind and to list the choices in messages. Copying this list, as table()
  // does, shares the strings and does not duplicate them.
  std::initializer_list<std::string_view> kinds;
  double least;        // smallest allowed value
  bool leastStrict;    // the least value itself is refused
  double most;         // largest allowed value (elevations)
  bool bandAngles;     // from/to are an angle band (elevation) or a sector (azimuth)
};

// The upper bound is inclusive, so an elevation of exactly 90 passes. Callers use the result
// unchecked, which relies on fail() not returning.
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
  // Equal ends are refused too; a single value is written with the "fixed" kind instead.
  if (!(to > from)) {
    fail(path, std::string(q.name == "azimuth" ? "empty sector" : "empty band") +
                   " (to must exceed from)");
  }
  // Azimuths have no bounds of their own, so a sector across north is written with to above 360:
  // from 350 to 370 spans 20 degrees and passes, while 350 to 10 was already refused above. A full
  // circle of exactly 360 is accepted.
  if (q.name == "azimuth" && to - from > 360) fail(path, "a sector spans at most 360 degrees");
  return {from, to};
}

// Reads "table" and "zones" alike; the two differ only in the isotropic flag stored with the
// result. Rows keep the document's order and each is checked by itself.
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
    // For masses a row [0, 0.5, 12] therefore passes, although a fixed mass of 0 is refused.
    bin.from = value(row[0], element(at, 0), edges);
    bin.to = value(row[1], element(at, 1), edges);
    if (!(bin.to > bin.from)) fail(at, "empty bin (to must exceed from)");
    // Up to 2^53 a double holds every whole number exactly. A count of 0 is allowed for a single
    // bin.
    bin.count = wholeNumber(row[2], element(at, 2), 0, std::uint64_t{1} << 53);
    result.total += bin.count;
    // Tested after each addition rather than at the end: the earlier total and the new count are
    // each at most 2^53, so the sum stays within 2^54 and cannot wrap a 64-bit total.
    if (result.total > (std::uint64_t{1} << 53)) fail(path, "counts too large");
    result.bins.push_back(bin);
  }
  // Some bin must have weight, or there would be nothing to draw from: counts 0, 5, 0 pass, 0, 0
  // do not.
  if (result.total == 0) fail(path, "every count is 0");
  return result;
}

// The object's single key names the kind and its value holds the parameters: {"uniform": {"from":
// 1, "to": 3}} gives Uniform{1, 3}, with faults reported below the path extended by "uniform".
Distribution distribution(const json& j, const std::string& path, const Quantity& q) {
  std::string kinds;
  for (const std::string_view kind : q.kinds) kinds += (kinds.empty() ? "" : ", ") + std::string(kind);
  if (!j.is_object() || j.size() != 1) fail(path, "must be an object with one key: " + kinds);
  const std::string kind = j.begin().key();
  const json& body = j.begin().value();
  const std::string at = child(path, kind);
  // This check must come before the branches below, because the last return takes whatever kind is
  // left over as a normal.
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
    // Without "from" the distribution starts at 0; a given value may be 0 but not negative.
    const double from =
        body.contains("from") ? numberAtLeast(body["from"], child(at, "from"), 0, false) : 0;
    return Mott{mu, from};
  }
  if (kind == "lognormal") {
    onlyKeys(body, at, {"median", "sigma"});
    // The median must be above 0 because its logarithm is the mean of the underlying normal. A
    // sigma of 0 is accepted.
    return Lognormal{numberAtLeast(required(body, "median", at), child(at, "median"), 0, true),
                     spread("sigma")};
  }
  // A normal is only offered for positive quantities, and truncated at zero
  // by drawing again: a positive mean keeps the draws replaced below one in two.
  onlyKeys(body, at, {"mean", "sd"});  // normal
  return Normal{numberAtLeast(required(body, "mean", at), child(at, "mean"), 0, true), spread("sd")};
}

// Infinity as an upper bound switches that test off, since no number exceeds it; its negative does
// the same for a lower bound.
constexpr double unbounded = HUGE_VAL;

const Quantity massQuantity{"mass", {"fixed", "mott", "lognormal", "table"}, 0, true, unbounded, false};
// "gurney" is listed so that messages offer it, but readSpeedLaw() handles it before
// distribution() is called.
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
  // A shape that is not a string becomes nullopt without calling get(), which would throw the JSON
  // library's own error instead of one naming the path.
  const std::optional<GurneyShape> named = shape.is_string() ? gurneyShapeNamed(shape.get<std::string>()) : std::nullopt;
  if (!named) fail(child(path, "shape"), "must be one of " + shapes);
  gurney.shape = *named;
  if (j.contains("sd")) gurney.sd = numberAtLeast(j["sd"], child(path, "sd"), 0, false);
  gurney.speed = gurneySpeed(gurney.shape, gurney.chargeToMetal, gurney.constant);
  // Inputs that are each finite and positive can still overflow in the formula, so the result is
  // tested as well.
  if (!std::isfinite(gurney.speed)) fail(path, "gives no finite speed");
  return gurney;
}

const Quantity& quantityOf(DrawnKey key) {
  switch (key) {
    case DrawnKey::mass: return massQuantity;
    case DrawnKey::speed: return speedQuantity;
    case DrawnKey::elevation: return elevationQuantity;
    case DrawnKey::azimuth: return azimuthQuantity;
    // Leaves the switch for the return below, which also gives the function a result for a value
    // without a case.
    case DrawnKey::formCoefficient: break;
  }
  return formQuantity;
}

}  // namespace

Distribution readDistribution(const json& j, const std::string& path, DrawnKey key) {
  return distribution(j, path, quantityOf(key));
}

// Applies the same bounds as a "fixed" distribution of that quantity, so a mass of 0 is refused
// here too.
double readQuantityValue(const json& j, const std::string& path, DrawnKey key) { return value(j, path, quantityOf(key)); }

SpeedLaw readSpeedLaw(const json& j, const std::string& path) {
  // Anything but an object with the single key "gurney" goes to distribution(), malformed input
  // included, so its messages cover those faults. The second member stays empty then.
  if (!(j.is_object() && j.size() == 1 && j.contains("gurney"))) return {distribution(j, path, speedQuantity), {}};
  const GurneySpeed gurney = gurneySpeedOf(j["gurney"], child(path, "gurney"));
  // The speed is drawn from an ordinary Normal or Fixed; the Gurney parameters travel beside it. A
  // spread of 0 becomes Fixed.
  return {gurney.sd > 0 ? Distribution{Normal{gurney.speed, gurney.sd}} : Distribution{Fixed{gurney.speed}}, gurney};
}

// {"mach": [...], "factor": [...]}: a table for the accurate flight only.
std::shared_ptr<const flight::MachDragTable> readDragTable(const json& j, const std::string& path, Flight flight) {
  requireObject(j, path);
  onlyKeys(j, path, {"mach", "factor"});
  if (flight != Flight::accurate)
    fail(path, "the calculator's flight keeps its constant drag law: a table needs \"flight\": \"accurate\"");
  const auto column = [&](const char* key) {
    const json& list = required(j, key, path);
    const std::string at = child(path, key);
    if (!list.is_array()) fail(at, "must be a list of numbers");
    // The length is tested before any element is read, so an oversized list is refused without
    // being copied.
    if (list.size() > flight::maxMachDragPoints)
      fail(at, "more than " + std::to_string(flight::maxMachDragPoints) + " points");
    std::vector<double> values;
    for (std::size_t i = 0; i < list.size(); ++i) values.push_back(number(list[i], element(at, i)));
    return values;
  };
  try {
    // The order in which the two columns are read is unspecified in C++, so when both are faulty
    // either one may be reported.
    return std::make_shared<const flight::MachDragTable>(column("mach"), column("factor"));
  } catch (const flight::MachDragError& error) {
    // Faults the table's constructor finds are reported again under the path of the whole table.
    fail(path, error.what());
  }
}

}  // namespace fragtraj::field

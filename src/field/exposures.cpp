// A place given on the map is turned into the source's own frame once, here,
// by the geodesic from the site: the rest of the field sees distance and bearing.
#include "field/exposures.h"

#include <cmath>
#include <numbers>

#include "base/json_check.h"
#include "field/description_names.h"
#include "field/description_values.h"
#include "field/field_description.h"

namespace fragtraj::field {
namespace {

using nlohmann::json;

constexpr double degree = std::numbers::pi / 180;

double bearingOf(double east, double north) {
  double bearing = std::fmod(std::atan2(east, north) / degree, 360.0);
  if (bearing < 0) bearing += 360;
  return bearing >= 360 ? 0 : bearing;
}

void placeOnTheEarth(const json& j, const std::string& path, const std::optional<Site>& site, Exposure& place) {
  if (!site) fail(path, "latitude and longitude need a \"site\" (or give east and north in m)");
  geo::LonLat at;
  at.latitude = number(required(j, "latitude", path), childPath(path, "latitude"));
  if (!(std::abs(at.latitude) <= 90)) fail(childPath(path, "latitude"), "must be from -90 to 90 degrees");
  at.longitude = number(required(j, "longitude", path), childPath(path, "longitude"));
  if (!(std::abs(at.longitude) <= 180)) fail(childPath(path, "longitude"), "must be from -180 to 180 degrees");
  try {
    const geo::Geodesic line = geo::inverse(site->position, at);
    place.distance = line.distance;
    place.bearingDeg = bearingOf(std::sin(line.azimuthDeg * degree - site->gridNorthDeg * degree),
                                 std::cos(line.azimuthDeg * degree - site->gridNorthDeg * degree));
  } catch (const geo::ModuleError& error) {
    fail(path, error.what());
  }
  place.east = place.distance * std::sin(place.bearingDeg * degree);
  place.north = place.distance * std::cos(place.bearingDeg * degree);
  place.position = at;
}

Exposure exposure(const json& j, const std::string& path, const std::optional<Site>& site, NameList& names) {
  requireObject(j, path);
  onlyKeys(j, path, {"name", "east", "north", "latitude", "longitude", "area", "people"});
  Exposure place;
  const json& name = required(j, "name", path);
  if (!name.is_string()) fail(childPath(path, "name"), "must be a string");
  place.name = name.get<std::string>();
  names.add(place.name, childPath(path, "name"));
  const bool onMap = j.contains("latitude") || j.contains("longitude");
  const bool inMetres = j.contains("east") || j.contains("north");
  if (onMap && inMetres) fail(path, "give east and north, or latitude and longitude, not both");
  if (onMap) {
    placeOnTheEarth(j, path, site, place);
  } else {
    if (!inMetres) fail(path, "needs east and north in m, or latitude and longitude");
    place.east = number(required(j, "east", path), childPath(path, "east"));
    place.north = number(required(j, "north", path), childPath(path, "north"));
    place.distance = std::hypot(place.east, place.north);
    if (!std::isfinite(place.distance)) fail(path, "lies at no finite distance");
    place.bearingDeg = bearingOf(place.east, place.north);
  }
  if (j.contains("area")) place.areaM2 = numberAtLeast(j["area"], childPath(path, "area"), 0, true);
  if (j.contains("people")) place.people = numberAtLeast(j["people"], childPath(path, "people"), 0, false);
  return place;
}

}  // namespace

std::vector<Exposure> readExposures(const json& list, const std::optional<Site>& site) {
  const std::string path = "exposures";
  if (!list.is_array()) fail(path, "must be a list of places {\"name\": ..., \"east\": ..., \"north\": ...}");
  if (list.size() > maxExposures) fail(path, "more than " + std::to_string(maxExposures) + " places");
  std::vector<Exposure> places;
  NameList names("places");
  for (std::size_t i = 0; i < list.size(); ++i) places.push_back(exposure(list[i], elementPath(path, i), site, names));
  return places;
}

}  // namespace fragtraj::field

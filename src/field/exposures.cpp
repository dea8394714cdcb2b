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

// Reads places from the description's JSON and gives each one both east and north and distance and
// bearing from the source. readExposures first brings a GeoJSON collection into the shape of the
// plain list, so that exposure checks both forms alike. exposure takes metres as given, or hands
// latitude and longitude to placeOnTheEarth, which needs the site. One NameList spans the whole
// loop, so each name is compared with those before it.
constexpr double degree = std::numbers::pi / 180;

// East goes first into atan2, so 0 is north and the angle grows clockwise: east −1 with north 0
// gives −90, then 270. A tiny negative angle plus 360 can round to 360 itself, which the last line
// turns into 0, so the result stays below 360.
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
    // Subtracting the grid's north gives the bearing in the source's frame. Azimuth 10 with grid
    // north 30 makes −20, which bearingOf brings back as 340.
    place.bearingDeg = bearingOf(std::sin(line.azimuthDeg * degree - site->gridNorthDeg * degree),
                                 std::cos(line.azimuthDeg * degree - site->gridNorthDeg * degree));
  } catch (const geo::ModuleError& error) {
    // Rethrown with the place's path, so a failed geodesic reaches the caller as the same kind of
    // error as a bad key.
    fail(path, error.what());
  }
  // Rebuilt from distance and bearing, so that east and north follow the grid as they do for
  // places given in metres.
  place.east = place.distance * std::sin(place.bearingDeg * degree);
  place.north = place.distance * std::cos(place.bearingDeg * degree);
  // Set only for places given on the map; exposuresJson writes null for the others.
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
  // One key of a pair is enough to choose the form; required then names the partner if it is
  // absent.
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
    // Finite inputs can still overflow: 1.5e308 both east and north give an infinite distance.
    if (!std::isfinite(place.distance)) fail(path, "lies at no finite distance");
    place.bearingDeg = bearingOf(place.east, place.north);
  }
  // The area must be above 0, while people may be 0. A key left out keeps the default in Exposure.
  if (j.contains("area")) place.areaM2 = numberAtLeast(j["area"], childPath(path, "area"), 0, true);
  if (j.contains("people")) place.people = numberAtLeast(j["people"], childPath(path, "people"), 0, false);
  return place;
}

// A GeoJSON FeatureCollection of Points (RFC 7946: longitude, latitude in
// WGS 84), each named by its "name" property, with "people" and "area" as
// the list's places have them: the places as that list would give them.
json placesOfGeoJson(const json& collection, const std::string& path) {
  // COLLECTION must already be an object, as readExposures has checked, because value throws on
  // other kinds. A missing type becomes null, compares unequal and ends in the message below.
  if (collection.value("type", json()) != "FeatureCollection" || !collection.contains("features") ||
      !collection["features"].is_array())
    fail(path, "must be a list of places or a GeoJSON FeatureCollection of points");
  json places = json::array();
  const json& features = collection["features"];
  if (features.size() > maxExposures) fail(path, "more than " + std::to_string(maxExposures) + " places");
  for (std::size_t i = 0; i < features.size(); ++i) {
    const std::string at = elementPath(childPath(path, "features"), i);
    const json& feature = features[i];
    requireObject(feature, at);
    const json& geometry = required(feature, "geometry", at);
    if (!geometry.is_object() || geometry.value("type", json()) != "Point" || !geometry.contains("coordinates") ||
        !geometry["coordinates"].is_array() || geometry["coordinates"].size() < 2)
      fail(childPath(at, "geometry"), "must be a Point [longitude, latitude]");
    const json& properties = required(feature, "properties", at);
    requireObject(properties, childPath(at, "properties"));
    json place = json::object();
    // Other properties are left behind, since onlyKeys in exposure would refuse them as unknown
    // keys.
    for (const char* key : {"name", "people", "area"})
      if (properties.contains(key)) place[key] = properties[key];
    // Checked here so that the message points into the feature's properties and not into the
    // rebuilt list.
    if (!place.contains("name")) fail(childPath(childPath(at, "properties"), "name"), "missing");
    place["longitude"] = geometry["coordinates"][0];
    place["latitude"] = geometry["coordinates"][1];
    places.push_back(place);
  }
  return places;
}

}  // namespace

std::vector<Exposure> readExposures(const json& given, const std::optional<Site>& site) {
  const std::string path = "exposures";
  if (given.is_string())
    fail(path, "a file of places is read where the description is read from a file, relative to it");
  const json list = given.is_object() ? placesOfGeoJson(given, path) : given;
  // Asked before the loop, so a collection with no features needs a site too.
  if (given.is_object() && !site) fail(path, "a GeoJSON file's places need a \"site\"");
  if (!list.is_array()) fail(path, "must be a list of places {\"name\": ..., \"east\": ..., \"north\": ...}");
  if (list.size() > maxExposures) fail(path, "more than " + std::to_string(maxExposures) + " places");
  std::vector<Exposure> places;
  NameList names("places");
  for (std::size_t i = 0; i < list.size(); ++i) places.push_back(exposure(list[i], elementPath(path, i), site, names));
  return places;
}

}  // namespace fragtraj::field

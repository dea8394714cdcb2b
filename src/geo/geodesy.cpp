// The geodesy through the map module's table; the arcs' density here.
#include "geo/geodesy.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geo/geo_module.h"
#include "modules/module_loader.h"

namespace fragtraj::geo {
namespace {

struct LoadedTable {
  const GeoFunctions* functions = nullptr;
  std::string error;
};

LoadedTable loadTable() {
  if (fragtrajGeoFunctions) return {fragtrajGeoFunctions(), {}};
  LoadedTable table;
  void* module = loadModule(geoModuleFileName, table.error);
  if (!module) return table;
  using Get = const GeoFunctions* (*)();
  if (const auto get = reinterpret_cast<Get>(dlsym(module, "fragtrajGeoFunctions"))) {
    table.functions = get();
  } else {
    table.error = "it has no fragtrajGeoFunctions";
  }
  return table;
}

const GeoFunctions& functions() {
  static const LoadedTable table = loadTable();
  if (!table.functions)
    throw ModuleError(std::string("the map module ") + geoModuleFileName + " cannot be loaded: " + table.error);
  return *table.functions;
}

}  // namespace

LonLat destination(LonLat from, double azimuthDeg, double distance) {
  LonLat to;
  functions().destination(from.latitude, from.longitude, azimuthDeg, distance, &to.latitude, &to.longitude);
  return to;
}

Geodesic inverse(LonLat from, LonLat to) {
  Geodesic g;
  functions().inverse(from.latitude, from.longitude, to.latitude, to.longitude, &g.distance, &g.azimuthDeg);
  return g;
}

double gridConvergenceDeg(const std::string& grid, LonLat site) {
  double degrees = 0;
  char message[256] = "";
  if (functions().gridConvergence(grid.c_str(), site.latitude, site.longitude, &degrees, message, sizeof message) != 0)
    throw GridError(message);
  return degrees;
}

std::vector<LonLat> arcPoints(LonLat centre, double radius, double fromDeg, double toDeg) {
  // Drawn from the smaller azimuth up whichever way it is asked for, so an
  // arc and the same arc backwards have the very same points.
  const double low = std::min(fromDeg, toDeg);
  const double sweep = std::abs(toDeg - fromDeg);
  // A chord spanning angle a lies radius·(1 - cos(a/2)) inside the circle at
  // its middle. A tenth of the tolerance is kept back: the edge a map draws
  // is straight in longitude and latitude, not on the ground. A whole circle
  // gets at least a triangle.
  const double sagitta = 0.9 * circleToleranceM;
  const double widest = radius <= sagitta ? 2 * std::numbers::pi / 3
                                          : std::min(2 * std::numbers::pi / 3, 2 * std::acos(1 - sagitta / radius));
  const auto chords =
      static_cast<std::size_t>(std::max(1.0, std::ceil(sweep * std::numbers::pi / 180 / widest)));
  std::vector<LonLat> points;
  points.reserve(chords + 1);
  for (std::size_t i = 0; i <= chords; ++i) {
    // Both ends exactly as given, so neighbours' edges share their bearing bit for bit.
    const double azimuth =
        i == chords ? std::max(fromDeg, toDeg) : low + sweep * static_cast<double>(i) / static_cast<double>(chords);
    points.push_back(destination(centre, azimuth, radius));
  }
  if (toDeg < fromDeg) std::reverse(points.begin(), points.end());
  return points;
}

}  // namespace fragtraj::geo

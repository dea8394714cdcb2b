// The map module: geodesics by PROJ's geodesic routines on the WGS 84
// ellipsoid, grid north by PROJ's projection factors at the site.
#include <geodesic.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>

#include "geo/geo_module.h"

namespace fragtraj::geo {
namespace {

// Fills the function table that fragtrajGeoFunctions hands out: two geodesic calls sharing one
// ellipsoid, set up on first use and only read afterwards, and a grid convergence that makes its
// own PROJ context and object at each call. Results go out through the caller's pointers. Only
// gridConvergence reports failure, by a nonzero return and a text in the caller's buffer.
const geod_geodesic& wgs84() {
  static const geod_geodesic ellipsoid = [] {
    geod_geodesic g{};
    geod_init(&g, 6378137, 1 / 298.257223563);
    return g;
  }();
  return ellipsoid;
}

constexpr double degreesPerRadian = 180 / std::numbers::pi;

void destination(double latitude, double longitude, double azimuthDeg, double distance, double* toLatitude,
                 double* toLongitude) {
  geod_gendirect(&wgs84(), latitude, longitude, azimuthDeg, GEOD_LONG_UNROLL, distance, toLatitude, toLongitude,
                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void inverse(double latitude, double longitude, double toLatitude, double toLongitude, double* distance,
             double* azimuthDeg) {
  geod_inverse(&wgs84(), latitude, longitude, toLatitude, toLongitude, distance, azimuthDeg, nullptr);
}

struct ContextDeleter {
  void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct ObjectDeleter {
  void operator()(PJ* object) const { proj_destroy(object); }
};

// West greater than east means the area crosses the antimeridian, and one of the two longitude
// tests is then enough: from 170 to -170, both 175 and -175 are inside and 0 is not. The bounds
// count as inside.
bool insideArea(double latitude, double longitude, double west, double south, double east, double north) {
  const bool inLongitude = west <= east ? longitude >= west && longitude <= east : longitude >= west || longitude <= east;
  return inLongitude && latitude >= south && latitude <= north;
}

std::string degreesText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

constexpr double maxScaleError = 0.1;

// A body's name from the CRS as text to show: printable ASCII only.
std::string printableBody(const char* name) {
  std::string out;
  for (const char* c = name; *c != '\0' && out.size() < 64; ++c) out += *c >= 0x20 && *c < 0x7F ? *c : '?';
  return out;
}

int refuse(const std::string& reason, char* message, std::size_t messageSize) {
  std::snprintf(message, messageSize, "%s", reason.c_str());
  return 1;
}

int gridConvergence(const char* grid, double latitude, double longitude, double* degrees, char* message,
                    std::size_t messageSize) {
  const std::unique_ptr<PJ_CONTEXT, ContextDeleter> context(proj_context_create());
  proj_log_level(context.get(), PJ_LOG_NONE);  // the caller's one line says what is wrong
  const std::unique_ptr<PJ, ObjectDeleter> crs(proj_create(context.get(), grid));
  if (!crs || proj_get_type(crs.get()) != PJ_TYPE_PROJECTED_CRS)
    return refuse("names no projected coordinate reference system PROJ knows (e.g. EPSG:32633)", message,
                  messageSize);
  // The site's latitude and longitude are on the Earth; a grid of another body
  // would turn its bearings by a convergence that means nothing here.
  const char* body = proj_get_celestial_body_name(context.get(), crs.get());
  if (body != nullptr && std::string_view(body) != "Earth")
    return refuse("is a system on " + printableBody(body) + ", not on the Earth", message, messageSize);
  double west = 0, south = 0, east = 0, north = 0;
  const char* area = nullptr;
  const bool hasArea =
      proj_get_area_of_use(context.get(), crs.get(), &west, &south, &east, &north, &area) && west > -1000;
  if (hasArea && !insideArea(latitude, longitude, west, south, east, north))
    return refuse("is for longitudes " + degreesText(west) + " to " + degreesText(east) + " and latitudes " +
                      degreesText(south) + " to " + degreesText(north) + "; the site lies outside",
                  message, messageSize);
  const PJ_FACTORS factors =
      proj_factors(crs.get(), proj_coord(longitude / degreesPerRadian, latitude / degreesPerRadian, 0, 0));
  if (proj_context_errno(context.get()) != 0 || !std::isfinite(factors.meridian_convergence))
    return refuse("has no grid north at the site", message, messageSize);
  // A system that states no area of use (a WKT of one's own) is taken where
  // its scale stays within 10 % of true: farther off it is no grid for the site.
  const double scale = std::max(std::abs(factors.meridional_scale - 1), std::abs(factors.parallel_scale - 1));
  if (!hasArea && !(scale <= maxScaleError))
    return refuse("states no area of use and is " + degreesText(100 * scale) +
                      " % off true scale at the site: no grid for this place",
                  message, messageSize);
  *degrees = factors.meridian_convergence * degreesPerRadian;
  return 0;
}

// Listed in the order of GeoFunctions' members. Static storage keeps the address handed out below
// valid while the module stays loaded.
constexpr GeoFunctions functions{destination, inverse, gridConvergence};

}  // namespace
}  // namespace fragtraj::geo

// C linkage and default visibility let dlsym find the function under its plain name.
extern "C" __attribute__((visibility("default"))) const fragtraj::geo::GeoFunctions* fragtrajGeoFunctions() {
  return &fragtraj::geo::functions;
}

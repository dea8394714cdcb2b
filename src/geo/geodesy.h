// Places on the WGS 84 ellipsoid: points at a distance and azimuth from a
// site along a geodesic, the geodesic between two points, and the turn
// from true north to a projected grid's north. PROJ does the geodesy, in
// the map module, loaded on the first call.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace fragtraj::geo {

// Degrees, WGS 84.
struct LonLat {
  double longitude = 0;
  double latitude = 0;
};

// The point DISTANCE m from FROM along the geodesic that leaves it at
// AZIMUTH degrees clockwise from true north. The longitude is unrolled: it
// passes ±180 rather than jump, so a path across the antimeridian shows.
LonLat destination(LonLat from, double azimuthDeg, double distance);

struct Geodesic {
  double distance = 0;    // m
  double azimuthDeg = 0;  // at the start, clockwise from true north, (-180, 180]
};
Geodesic inverse(LonLat from, LonLat to);

// The map module cannot be loaded; every function below may throw it.
class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A grid that cannot serve: unknown, not a projection, or not for the site.
class GridError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The true azimuth of grid north at SITE, degrees clockwise: a grid bearing
// plus this is the true azimuth. GRID names a projected CRS as PROJ knows it
// ("EPSG:32633"); throws GridError when it does not name one, or when SITE
// lies outside the area the grid is meant for.
double gridConvergenceDeg(const std::string& grid, LonLat site);

// Largest gap between a circle and the polygon drawn for it: every vertex
// lies on the circle, and each chord is at most this far inside it.
inline constexpr double circleToleranceM = 0.1;

// Points on the circle of RADIUS m around CENTRE from azimuth FROM_DEG to
// TO_DEG (either way round, both ends included), as few as keep each chord
// within circleToleranceM of the circle. The points for one radius and one
// pair of azimuths are always the same, so cells that share an arc meet.
std::vector<LonLat> arcPoints(LonLat centre, double radius, double fromDeg, double toDeg);

}  // namespace fragtraj::geo

// What the map module (PROJ inside) offers the program: a table of plain C
// functions, found by one name. Programs that link the module's code in (the
// tests) have the table at once; the program itself loads the module.
#pragma once

#include <cstddef>

namespace fragtraj::geo {

inline constexpr const char* geoModuleFileName = "fragtraj-geo.so";

struct GeoFunctions {
  // The geodesic direct problem on WGS 84, the longitude unrolled (degrees, m).
  void (*destination)(double latitude, double longitude, double azimuthDeg, double distance, double* toLatitude,
                      double* toLongitude);
  // The inverse problem: distance (m) and the azimuth at the start (degrees).
  void (*inverse)(double latitude, double longitude, double toLatitude, double toLongitude, double* distance,
                  double* azimuthDeg);
  // The true azimuth of GRID's north at the site; 0 when it has one, else
  // the reason (without the grid's name) in MESSAGE.
  int (*gridConvergence)(const char* grid, double latitude, double longitude, double* degrees, char* message,
                         std::size_t messageSize);
};

}  // namespace fragtraj::geo

extern "C" {
// Weak: null in the program, which loads the module instead.
const fragtraj::geo::GeoFunctions* fragtrajGeoFunctions() __attribute__((weak));
}

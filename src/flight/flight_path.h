// The accurate flight's path: a state relative to the air, and the points
// over the ground it stands for. The path through the air stays in the
// vertical plane of the launch velocity through the air; the ground track
// adds the wind times the time.
#pragma once

#include <array>

#include "flight/forces.h"
#include "flight/launch.h"

namespace fragtraj::flight {

// Horizontal distance through the air along the launch heading, height,
// horizontal and vertical speed through the air.
using PathState = std::array<double, 4>;

// A point of the path as a record shows it.
struct PathPoint {
  double t = 0;  // s since launch
  double x = 0;  // along the line of fire over the ground, range-wind drift included, m
  double y = 0;  // height, m
  double z = 0;  // across the line of fire over the ground (the deflection), m
  double airX = 0;  // along the line of fire through the air (x less the range wind's drift), m
  double airHorizontal = 0;  // horizontal speed through the air, m/s
  double slope = 0;          // of the path through the air (vertical over horizontal speed)
  double airSpeed = 0;     // speed through the air, m/s
  double airAngle = 0;     // the path's angle through the air, degrees; negative while falling
  double groundSpeed = 0;  // speed over the ground, m/s
  // The air speed over the speed of sound at the height: what a drag table is
  // read at. NaN above the air's top, where the model has no air.
  double mach = 0;
};

// The equations of motion over time, and the ground points of their states.
class FlightPath {
 public:
  FlightPath(const Forces& forces, const LaunchState& launch);

  PathState start() const;
  // dS/dt at state S.
  void derivatives(const PathState& s, PathState& rate) const;
  PathPoint point(double t, const PathState& s) const;
  // The Mach number of state S: its speed through the air over the speed of
  // sound at its height (0 above the air's top).
  double machNumber(const PathState& s) const;
  const LaunchState& launch() const { return launch_; }

 private:
  Forces forces_;
  LaunchState launch_;
  double airHorizontal_ = 0;  // the launch's horizontal speed through the air
  double headingAlong_ = 1;   // the unit heading of that speed over the ground axes
  double headingAcross_ = 0;
};

}  // namespace fragtraj::flight

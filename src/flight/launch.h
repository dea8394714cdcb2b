// Where and how the accurate flight starts: the launch point, the velocity
// through the air in three dimensions, and the wind that carries the air.
#pragma once

#include "model/run_data.h"

namespace fragtraj::flight {

// Along the line of fire (x), across it (z, + to the right), up (y).
struct LaunchState {
  double x = 0;  // the launch point's horizontal coordinate, m
  double y = 0;  // the launch height, m
  double airAlong = 0;   // velocity through the air along the line of fire, m/s
  double airAcross = 0;  // across it, m/s
  double airUp = 0;      // upwards, m/s
  double rangeWind = 0;  // the air's velocity along the line of fire, m/s
  double crossWind = 0;  // across it, m/s
};

// The entries' launch: the corrected speed at the departure angle over the
// ground, less the wind: v·cos θ − range wind along, −cross wind across,
// v·sin θ up.
LaunchState entriesLaunch(const RunData& prepared);

// The calculator's launch state flown as it stands: its horizontal speed u
// through the air along the line of fire and its slope p through the air.
// In a range wind it is not the entries' launch; the calculator's check flies
// it so as to hold the calculator to its own equations.
LaunchState calculatorLaunch(const RunData& prepared);

}  // namespace fragtraj::flight

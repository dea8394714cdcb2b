#include "flight/launch.h"

#include <cmath>
#include <numbers>

namespace fragtraj::flight {

namespace {

LaunchState atLaunchPoint(const RunData& d) {
  LaunchState launch;
  launch.x = d.x;
  launch.y = d.y;
  launch.rangeWind = d.rangeWind;
  launch.crossWind = d.crossWind;
  return launch;
}

}  // namespace

LaunchState entriesLaunch(const RunData& d) {
  LaunchState launch = atLaunchPoint(d);
  const double theta = static_cast<double>(d.departureAngleDeg) * std::numbers::pi / 180;
  const double speed = d.correctedSpeed;
  // At exactly ±90° the cosine's rounding would leave a drift of 1e-17 v.
  const double along = std::fabs(d.departureAngleDeg) == 90 ? 0 : speed * std::cos(theta);
  launch.airAlong = along - launch.rangeWind;
  launch.airAcross = -launch.crossWind;
  launch.airUp = speed * std::sin(theta);
  return launch;
}

LaunchState calculatorLaunch(const RunData& d) {
  LaunchState launch = atLaunchPoint(d);
  launch.airAlong = d.u;
  launch.airAcross = 0;  // the calculator's deflection is worked out apart from its path
  launch.airUp = static_cast<double>(d.u) * static_cast<double>(d.p);
  return launch;
}

}  // namespace fragtraj::flight

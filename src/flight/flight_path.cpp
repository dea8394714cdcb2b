#include "flight/flight_path.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace fragtraj::flight {

FlightPath::FlightPath(const Forces& forces, const LaunchState& launch)
    : forces_(forces), launch_(launch) {
  airHorizontal_ = std::hypot(launch.airAlong, launch.airAcross);
  // Straight up or down through still air: no heading, no horizontal motion.
  if (airHorizontal_ > 0) {
    headingAlong_ = launch.airAlong / airHorizontal_;
    headingAcross_ = launch.airAcross / airHorizontal_;
  }
}

PathState FlightPath::start() const { return {0, launch_.y, airHorizontal_, launch_.airUp}; }

void FlightPath::derivatives(const PathState& s, PathState& rate) const {
  const double u = s[2];
  const double w = s[3];
  // No overflow to guard against at a fragment's speeds: hypot's care costs
  // a third of the flight.
  const double speed = std::sqrt(u * u + w * w);
  const double drag = forces_.dragPerSquaredSpeed(s[1], speed) * speed;
  rate[0] = u;
  rate[1] = w;
  rate[2] = -drag * u;
  rate[3] = -drag * w - gravity;
}

double FlightPath::machNumber(const PathState& s) const {
  const double sound = forces_.speedOfSound(s[1]);
  return sound > 0 ? std::sqrt(s[2] * s[2] + s[3] * s[3]) / sound : 0;
}

PathPoint FlightPath::point(double t, const PathState& s) const {
  PathPoint p;
  p.t = t;
  p.airX = launch_.x + s[0] * headingAlong_;
  p.x = p.airX + launch_.rangeWind * t;
  p.y = s[1];
  p.z = s[0] * headingAcross_ + launch_.crossWind * t;
  p.airHorizontal = s[2];
  p.slope = s[3] / s[2];  // infinite straight up or down
  p.airSpeed = std::hypot(s[2], s[3]);
  p.airAngle = std::atan2(s[3], s[2]) * 180 / std::numbers::pi;
  p.groundSpeed = std::hypot(s[2] * headingAlong_ + launch_.rangeWind,
                             s[2] * headingAcross_ + launch_.crossWind, s[3]);
  const double sound = forces_.speedOfSound(p.y);
  p.mach = sound > 0 ? p.airSpeed / sound : std::numeric_limits<double>::quiet_NaN();
  return p;
}

}  // namespace fragtraj::flight

/*
 * Judges an accurate flight twice: before it is flown, from its forces and launch state, and
 * afterwards, from how the integration ended and its last speed. Each check starts a fresh
 * RunCheck and flags what it finds, with the figures in words. Implausible marks entries or
 * results that physics rules out, unconverged an integration that gave up before landing. The
 * second check needs the launch state the flight was flown from, as its energy bound rests on it.
 */
#include "flight/accurate_check.h"

#include <cmath>
#include <string>

#include "base/number_text.h"

namespace fragtraj::flight {

namespace {

// "at 12.34 s, 56.7 m up": where a flight gave up.
std::string where(const PathPoint& p) {
  return "at " + significantText(p.t, 6) + " s, " + fixedText(p.y, 1) + " m up";
}

// Drag only takes energy in the air's frame and the air moves at a constant
// wind, so ½v² + g·y never grows: at the ground the speed through the air is
// at most this.
double energyBound(const LaunchState& l, double height) {
  // Launch speeds of 3, 4 and 0 m/s through the air give a bound of 5 m/s at launch height, and
  // more below it. The maximum with 0 keeps the root from NaN at a height the launch energy cannot
  // reach; a NaN bound would make checkFlight's comparison false and flag nothing.
  const double speed2 = l.airAlong * l.airAlong + l.airAcross * l.airAcross + l.airUp * l.airUp;
  return std::sqrt(std::max(0.0, speed2 + 2 * gravity * (l.y - height)));
}

}  // namespace

RunCheck checkPreparation(const Forces& forces, const LaunchState& launch,
                          StatementNumber firstFault) {
  RunCheck check;
  if (firstFault == 124)
    check.flag(CheckStatus::implausible, "mass over density below zero: no fragment to fly");
  else if (firstFault != 0)
    check.flag(CheckStatus::implausible, "a fault at statement " + std::to_string(firstFault) +
                                             " of the entries' preparation left a coefficient 0");
  // Negating the whole condition flags NaN too; a coefficient of exactly 0 passes.
  if (!(std::isfinite(forces.dragAtGround) && forces.dragAtGround >= 0))
    check.flag(CheckStatus::implausible,
               "drag coefficient " + significantText(forces.dragAtGround) +
                   " not a number at least 0: mass, density or form coefficient not physical");
  if (!(forces.virtualTempK > 0))
    check.flag(CheckStatus::implausible, "the air's virtual temperature " +
                                             significantText(forces.virtualTempK) +
                                             " K not above absolute zero");
  const double values[] = {launch.x, launch.y, launch.airAlong, launch.airAcross, launch.airUp,
                           launch.rangeWind, launch.crossWind};
  for (double v : values)
    if (!std::isfinite(v)) {
      check.flag(CheckStatus::implausible, "the launch state is not finite");
      break;
    }
  return check;
}

RunCheck checkFlight(const Integration& flown, const LaunchState& launch,
                     const IntegrationOptions& options) {
  RunCheck check;
  switch (flown.end) {
    case IntegrationEnd::landed: break;
    case IntegrationEnd::stepTooSmall:
      check.flag(CheckStatus::unconverged, "step too small for rtol " + significantText(options.rtol) +
                                               " " + where(flown.last) + ": no landing");
      break;
    case IntegrationEnd::stepBound:
      check.flag(CheckStatus::unconverged, "step bound of " + std::to_string(options.maxSteps) +
                                               " steps reached " + where(flown.last) +
                                               ": no landing");
      break;
    case IntegrationEnd::notFinite:
      check.flag(CheckStatus::implausible, "the state left the numbers " + where(flown.last));
      return check;
  }
  // Flights that gave up come here too, so the height is the last point's, not necessarily the
  // ground's.
  const double bound = energyBound(launch, flown.last.y);
  // The margin follows the tolerance: a bound of 1000 m/s at rtol 1e-6 allows about 0.1 m/s. The
  // 1e-9 still leaves room when the bound is 0.
  const double allowance = bound * 100 * options.rtol + 1e-9;
  if (flown.last.airSpeed > bound + allowance)
    check.flag(CheckStatus::implausible, "terminal speed " + fixedText(flown.last.airSpeed, 3) +
                                             " m/s above the energy bound " + fixedText(bound, 3) +
                                             " m/s");
  return check;
}

}  // namespace fragtraj::flight

// The impact point and energy. Doubles throughout; the report's singles widen exactly.
#include "field/impact.h"

#include <cmath>
#include <numbers>

#include "model/results.h"

namespace fragtraj::field {
namespace {

// The point RANGE along the fragment's line of fire and DEFLECTION to its right.
void placeAt(Impact& impact, const FragmentDraw& fragment) {
  constexpr double degree = std::numbers::pi / 180;
  const double along = impact.range;
  const double across = impact.deflection;
  const double azimuth = fragment.azimuthDeg * degree;
  // The right of bearing a is bearing a + 90°: east cos a, north −sin a.
  impact.east = along * std::sin(azimuth) + across * std::cos(azimuth);
  impact.north = along * std::cos(azimuth) - across * std::sin(azimuth);
  impact.distance = std::hypot(along, across);
  // The offset from the line of fire is added to its bearing: for azimuth 350 with 1000 m along
  // and 1000 m to the right, 350 + 45 = 395, which fmod brings to 35. fmod keeps the sign, so a
  // sum of -45 stays negative until the next line makes it 315.
  double bearing = std::fmod(fragment.azimuthDeg + std::atan2(across, along) / degree, 360.0);
  if (bearing < 0) bearing += 360;
  // A tiny negative bearing plus 360 can round to exactly 360, which would break the half-open
  // range [0, 360).
  impact.bearingDeg = bearing >= 360 ? 0 : bearing;
  // Reads the check through unresolved(), so callers must set impact.check before calling placeAt.
  impact.placed = !impact.unresolved() && std::isfinite(impact.distance) && std::isfinite(impact.bearingDeg);
}

Impact drawnImpact(const FragmentDraw& fragment, Flight flight) {
  Impact impact;
  impact.index = fragment.index;
  impact.flight = flight;
  impact.drawnAgain = fragment.drawnAgain;
  return impact;
}

float massOf(const FragmentDraw& fragment) { return fragment.entries[*entryIndex("mass")]; }

}  // namespace

Impact impactOf(const FragmentDraw& fragment, const RunOutcome& outcome, CheckStatus check) {
  Impact impact = drawnImpact(fragment, Flight::calculator);
  impact.check = check;
  impact.status = outcome.status;
  impact.cameDownShort = outcome.firstStepUnderGround != 0;
  impact.faulted = !outcome.faults.empty();
  impact.range = outcome.values.range;
  impact.deflection = outcome.values.deflection;
  // The calculator reports one speed, which serves as both.
  impact.terminalSpeed = impact.impactSpeed = outcome.values.terminalSpeed;
  // A run that did not land keeps its report values, but its position and energy stay 0 and it is
  // not placed.
  if (outcome.status != RunStatus::landed) return impact;
  placeAt(impact, fragment);
  impact.energyJ = impactEnergy(massOf(fragment), outcome.values.terminalSpeed);
  return impact;
}

Impact impactOf(const FragmentDraw& fragment, const flight::AccurateOutcome& outcome) {
  Impact impact = drawnImpact(fragment, Flight::accurate);
  const flight::AccurateResults& values = outcome.values;
  impact.check = outcome.check.status;
  impact.status = outcome.landed ? RunStatus::landed : RunStatus::ended;
  impact.range = values.range;
  impact.deflection = values.deflection;
  impact.terminalSpeed = values.terminalSpeed;
  impact.impactSpeed = values.impactSpeed;
  if (!outcome.landed) return impact;
  placeAt(impact, fragment);
  // Uses the speed over the ground, not the terminal speed through the air: 0.01 kg at 200 m/s
  // gives 200 J.
  impact.energyJ = 0.5 * static_cast<double>(massOf(fragment)) * values.impactSpeed * values.impactSpeed;
  return impact;
}

}  // namespace fragtraj::field

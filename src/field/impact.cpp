// The impact point and energy. Doubles throughout; the report's singles widen exactly.
#include "field/impact.h"

#include <cmath>
#include <numbers>

#include "model/results.h"

namespace fragtraj::field {

Impact impactOf(const FragmentDraw& fragment, const RunOutcome& outcome, CheckStatus check) {
  constexpr double degree = std::numbers::pi / 180;
  Impact impact;
  impact.index = fragment.index;
  impact.check = check;
  impact.drawnAgain = fragment.drawnAgain;
  impact.status = outcome.status;
  impact.cameDownShort = outcome.firstStepUnderGround != 0;
  impact.faulted = !outcome.faults.empty();
  impact.range = outcome.values.range;
  impact.deflection = outcome.values.deflection;
  impact.terminalSpeed = outcome.values.terminalSpeed;
  // A run that did not land keeps its reported values, but its point, distance and energy stay 0
  // and placed stays false.
  if (outcome.status != RunStatus::landed) return impact;

  const double along = impact.range;
  const double across = impact.deflection;
  const double azimuth = fragment.azimuthDeg * degree;
  // The right of bearing a is bearing a + 90°: east cos a, north −sin a.
  impact.east = along * std::sin(azimuth) + across * std::cos(azimuth);
  impact.north = along * std::cos(azimuth) - across * std::sin(azimuth);
  // Turning by the azimuth does not change length, so this is also the length of (east, north).
  impact.distance = std::hypot(along, across);
  // Azimuth 350° with 100 along and 100 across gives 395°, reduced to 35°.
  double bearing = std::fmod(fragment.azimuthDeg + std::atan2(across, along) / degree, 360.0);
  // fmod keeps the sign of its first argument: −35° becomes 325°.
  if (bearing < 0) bearing += 360;
  // A tiny negative bearing plus 360 can round to exactly 360, which would break the range [0,
  // 360).
  impact.bearingDeg = bearing >= 360 ? 0 : bearing;
  impact.energyJ = impactEnergy(fragment.entries[*entryIndex("mass")], impact.terminalSpeed);
  impact.placed = !impact.unresolved() && std::isfinite(impact.distance) && std::isfinite(impact.bearingDeg);
  return impact;
}

}  // namespace fragtraj::field

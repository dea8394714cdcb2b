// Where a fragment comes down and with what energy, from its flight's outcome.
#pragma once

#include <cstdint>

#include "flight/accurate_flight.h"
#include "field/fragment_draw.h"
#include "model/run_case.h"
#include "model/run_check.h"

namespace fragtraj::field {

struct Impact {
  std::uint64_t index = 0;
  Flight flight = Flight::accurate;
  RunStatus status = RunStatus::stopped;  // the accurate flight: landed, or ended with no landing found
  bool faulted = false;  // at least one fault, answered Yes (the calculator's run only)
  // The calculator's report values (singles, widened exactly), or the accurate flight's.
  double range = 0;
  double deflection = 0;
  double terminalSpeed = 0;    // along the air-relative path
  double impactSpeed = 0;      // relative to the ground: the energy's speed
  double east = 0, north = 0;  // m from the source
  double distance = 0;         // m from the source
  double bearingDeg = 0;       // of the impact point, [0, 360)
  double energyJ = 0;          // ½·m·v², v the impact speed
  bool placed = false;         // landed at a finite point, by a flight checked ok
  CheckStatus check = CheckStatus::implausible;  // the flight's check (the calculator's: at the step flown)
  std::uint32_t refined = 0;   // times the calculator's step was halved because the check failed
  std::uint32_t drawnAgain = 0;  // the draw's values drawn again (see drawFragment)
  // At ground level within the calculator's stop rule of 10 m: no step lands it.
  bool cameDownShort = false;

  // Not placed by a flight that could not be trusted: in no ring and no percentile.
  bool unresolved() const { return check != CheckStatus::ok; }
  bool hazardousBy(const HazardCriterion& criterion) const { return placed && energyJ >= criterion.energyJ; }
};

// The calculator's impact: the report's range along the line of fire and
// deflection across it (positive to the right, as the cross wind), its
// terminal speed the energy's. CHECK is the run's: only a run checked ok is placed.
Impact impactOf(const FragmentDraw& fragment, const RunOutcome& outcome, CheckStatus check);

// The accurate flight's impact, where the path meets the ground, with the
// speed it hits the ground at.
Impact impactOf(const FragmentDraw& fragment, const flight::AccurateOutcome& outcome);

}  // namespace fragtraj::field

// Where a fragment comes down and with what energy, from its run's outcome.
#pragma once

#include <cstdint>

#include "field/fragment_draw.h"
#include "model/run_case.h"
#include "model/run_check.h"

namespace fragtraj::field {

struct Impact {
  std::uint64_t index = 0;
  RunStatus status = RunStatus::stopped;
  bool faulted = false;  // at least one fault, answered Yes
  float range = 0;       // the report's values
  double deflection = 0;
  float terminalSpeed = 0;
  double east = 0, north = 0;  // m from the source
  double distance = 0;         // m from the source
  double bearingDeg = 0;       // of the impact point, [0, 360)
  double energyJ = 0;          // ½·m·v², terminal speed
  bool placed = false;         // landed at a finite point, by a run checked ok
  CheckStatus check = CheckStatus::implausible;  // the run's check, at the step flown
  std::uint32_t refined = 0;   // times the step was halved because the check failed
  std::uint32_t drawnAgain = 0;  // the draw's values drawn again (see drawFragment)
  // At ground level within the stop rule's 10 m: no step lands it (see checkRun).
  bool cameDownShort = false;

  // Flown down to the least step and still not ok: in no ring and no percentile.
  bool unresolved() const { return check != CheckStatus::ok; }
  bool hazardousBy(const HazardCriterion& criterion) const { return placed && energyJ >= criterion.energyJ; }
};

// The impact point: the range along the line of fire, the deflection across
// it (positive to the right, as the cross wind). CHECK is the run's: only a
// run checked ok is placed.
Impact impactOf(const FragmentDraw& fragment, const RunOutcome& outcome, CheckStatus check);

}  // namespace fragtraj::field

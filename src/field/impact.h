// Where a fragment comes down and with what energy, from its run's outcome.
#pragma once

#include <cstdint>

#include "field/fragment_draw.h"
#include "model/run_case.h"

namespace fragtraj::field {

// A fragment is hazardous when it lands with at least this kinetic energy (58 ft·lb).
inline constexpr double hazardousEnergyJ = 79;
// ... and a place is unsafe while more than one falls per this area (600 ft²).
inline constexpr double hazardAreaM2 = 55.7;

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
  bool placed = false;         // landed at a finite point
  bool hazardous = false;
};

// The impact point: the range along the line of fire, the deflection across
// it (positive to the right, as the cross wind).
Impact impactOf(const FragmentDraw& fragment, const RunOutcome& outcome);

}  // namespace fragtraj::field

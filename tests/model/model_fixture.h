// Shared by the model tests: a RunData prepared as the entry form prepares it,
// and the model's own integration loop.
#pragma once

#include <bit>
#include <cstdint>

#include "base/fault_state.h"
#include "model/run_case.h"
#include "model/site_conditions.h"
#include "model/integration_loop.h"
#include "model/trajectory_events.h"
#include "model/run_data.h"

namespace fragtraj::testing {

inline std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }
inline float fromBits(std::uint32_t pattern) { return std::bit_cast<float>(pattern); }

// The fourteen entries as typed (each stored as the nearest single).
struct Entries {
  float launchX = 0, launchY = 0, angleDeg = 45, speed = 800;
  float airTempC = 15, propellantTempC = 21, pressureMm = 760, humidity = 0.5f;
  float formCoefficient = 1, mass = 0.01f, density = 7800;
  float rangeWind = 0, crossWind = 0, step = 0.1f;
};

inline void setStandardConditions(RunData& data) {
  data.equationCount = 4;
  data.standardTempK = 288.15f;
  data.standardPressureMm = 760;
  data.standardPropellantTempC = 21;
}

inline EntryValues entryValues(const Entries& e) {
  return {e.launchX,  e.launchY,         e.angleDeg, e.speed,     e.airTempC,
          e.propellantTempC, e.pressureMm, e.humidity, e.formCoefficient, e.mass,
          e.density,  e.rangeWind,       e.crossWind, e.step};
}

// The entry form's order: entries 1-11, the fragment, entries 12-14, the site.
inline RunData preparedRun(const Entries& e, FaultState& faults) {
  RunData data{};
  prepareRun(data, entryValues(e), faults);
  return data;
}

// The model's loop; returns the number of steps.
inline long integrate(RunData& data, FaultState& faults) {
  return integrateTrajectory(data, faults).steps;
}

}  // namespace fragtraj::testing

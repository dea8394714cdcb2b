// Shared by the model tests: a RunData prepared as the entry form prepares it,
// and the run driver's integration loop (the model tests do not link the driver).
#pragma once

#include <bit>
#include <cstdint>

#include "console/fault_state.h"
#include "model/site_conditions.h"
#include "model/runge_kutta.h"
#include "model/trajectory_events.h"
#include "run/run_data.h"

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

// The entry form's order: entries 1-11, the fragment, entries 12-14, the site.
inline RunData preparedRun(const Entries& e, FaultState& faults) {
  RunData data{};
  setStandardConditions(data);
  data.x = e.launchX;
  data.y = e.launchY;
  data.p = e.angleDeg;
  data.u = e.speed;
  data.airTempC = e.airTempC;
  data.propellantTempC = e.propellantTempC;
  data.pressureMm = e.pressureMm;
  data.humidity = e.humidity;
  data.formCoefficient = e.formCoefficient;
  data.fragmentMass = e.mass;
  data.fragmentDensity = e.density;
  computeFragmentCoefficients(data, faults);
  data.rangeWind = e.rangeWind;
  data.crossWind = e.crossWind;
  data.integrationStep = e.step;
  computeSiteAndLaunchState(data, faults);
  return data;
}

// The run driver's loop: step, vertex, stop test; returns the number of steps.
inline long integrate(RunData& data, FaultState& faults) {
  data.slopeBeforeStep = data.p;
  for (long steps = 1;; ++steps) {
    rungeKuttaStep(data, faults);
    recordVertex(data, faults);
    if (stopRuleHolds(data) || stopRuleCanNeverHold(data)) return steps;
  }
}

}  // namespace fragtraj::testing

// Right-hand sides of the point-mass equations over horizontal distance.
#pragma once

#include "base/fault_state.h"
#include "model/run_data.h"

namespace fragtraj {

// The air-relative speed for a horizontal speed U and a slope P, as the
// equations form v at each stage. Its radicand is at least 1 (or NaN), so
// the square root can meet no fault.
float speedAlongPath(float u, float p);

// Writes temperatureFactor, v, dudx, dpdx, dydx, dtdx at the StageState
// (statements 194 and 197 may fault).
void computeDerivatives(RunData& data, FaultState& faults);

}  // namespace fragtraj

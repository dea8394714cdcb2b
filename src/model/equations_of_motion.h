// Right-hand sides of the point-mass equations over horizontal distance.
#pragma once

#include "console/fault_state.h"
#include "run/run_data.h"

namespace fragtraj {

// Writes temperatureFactor, v, dudx, dpdx, dydx, dtdx at the StageState
// (statements 194 and 197 may fault).
void computeDerivatives(RunData& data, FaultState& faults);

}  // namespace fragtraj

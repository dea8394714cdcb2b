// One classical fourth-order Runge-Kutta step of the TrajectoryState over dx.
#pragma once

#include "console/fault_state.h"
#include "run/run_data.h"

namespace fragtraj {

void rungeKuttaStep(RunData& data, FaultState& faults);
void formStageState(RunData& data);
void computeStageIncrements(RunData& data);

}  // namespace fragtraj

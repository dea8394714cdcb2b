// One classical fourth-order Runge-Kutta step of the TrajectoryState over dx.
// Every working value lives in RunData; nothing is allocated.
#pragma once

#include "base/fault_state.h"
#include "model/run_data.h"

namespace fragtraj {

// Four stages (stageIndex 1..equationCount), the weighting, the state update.
void rungeKuttaStep(RunData& data, FaultState& faults);
// The StageState for stageIndex (and dx at stage 1); other indexes change nothing.
void formStageState(RunData& data, FaultState& faults);
// k1..k4 = dudx, dpdx, dydx, dtdx times dx.
void computeStageIncrements(RunData& data, FaultState& faults);

}  // namespace fragtraj

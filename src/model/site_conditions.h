// Firing-site conditions and the launch state: the fragment's diameter and
// ballistic coefficient, the air's virtual temperature, the launch u and p.
#pragma once

#include "base/fault_state.h"
#include "model/run_data.h"

namespace fragtraj {

// After the density entry: fragmentDiameter and ballisticCoefficient (statement 124 may fault).
void computeFragmentCoefficients(RunData& data, FaultState& faults);
// After the last entry: air, corrected speed and launch state (statement 143 may fault).
void computeSiteAndLaunchState(RunData& data, FaultState& faults);

}  // namespace fragtraj

// The run driver: one calculation from the first prompt to the last key.
#pragma once

#include "console/console.h"
#include "run/run_data.h"

namespace fragtraj {

// Performs the whole run on the program's thread; ends by throwing RunEnded.
[[noreturn]] void runCalculation(Console& console);

// The integration loop: steps until the stop rule holds (or can never hold).
void integrateTrajectory(RunData& data, FaultState& faults);

}  // namespace fragtraj

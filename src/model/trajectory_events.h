// The vertex and the stop at ground level, tested after every step.
#pragma once

#include "run/run_data.h"

namespace fragtraj {

void recordVertex(RunData& data);
bool stopRuleHolds(const RunData& data);
// True when no later step can ever meet the stop rule, so the loop ends too.
bool stopRuleCanNeverHold(const RunData& data);

}  // namespace fragtraj

// The vertex and the stop at ground level, tested after every step.
// Neither test can fault; nothing here draws.
#pragma once

#include "base/fault_state.h"
#include "model/run_data.h"

namespace fragtraj {

// Records the VertexPoint when the path is level to within a slope of 0.0001,
// or when the step has jumped from a slope of at least 0.0001 to one of at
// most -0.0001; then keeps p as the slope before the next step. True when it
// recorded the vertex.
bool recordVertex(RunData& data, FaultState& faults);
// x beyond 10 m and y at most 0.005 m.
bool stopRuleHolds(const RunData& data);
// y at most 0.005 m, wherever x is: down at the stop rule's ground level.
bool atGroundLevel(const RunData& data);
// y below 0 with the path going down: under the ground, wherever x is.
bool goingDownUnderGround(const RunData& data);
// True when no later step can ever meet the stop rule, so the loop ends too:
// x or y not a number, a step of 0, or, with x at most 10, a step that is
// backward or too small to move x.
bool stopRuleCanNeverHold(const RunData& data);

}  // namespace fragtraj

// The loop of the run, with every rule that ends it.
#include "model/integration_loop.h"

#include <cstring>

#include "model/runge_kutta.h"
#include "model/trajectory_events.h"

namespace fragtraj {

namespace {

// Steps the trajectory until it lands, can never land, or a step leaves all five state values
// unchanged, noting the least horizontal speed on the way. KeptSteps thins the observed steps,
// holding each one back until it is known whether another follows.
struct StateBits {
  float x, u, p, y, t;
};

StateBits stateOf(const RunData& data) { return {data.x, data.u, data.p, data.y, data.t}; }

// Compares bits, so a repeated identical NaN state counts as frozen, which == would never report.
// The five floats leave no padding to compare.
bool sameBits(const StateBits& a, const StateBits& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

bool stateFrozen(const RunData& before, const RunData& after) {
  return sameBits(stateOf(before), stateOf(after));
}

LoopEnd integrateTrajectory(RunData& data, FaultState& faults, StepObserver* observer,
                            long* steps) {
  long localSteps = 0;
  long& count = steps != nullptr ? *steps : localSteps;
  count = 0;
  LoopEnd end{.leastHorizontalSpeed = data.u};
  data.slopeBeforeStep = data.p;
  faults.afterStatement(20);
  // The launch state is never tested: every run takes at least one step.
  for (;;) {
    const StateBits before = stateOf(data);
    ++count;
    rungeKuttaStep(data, faults);
    const bool vertex = recordVertex(data, faults);
    if (observer != nullptr) observer->afterStep(data, count, vertex);
    if (data.u < end.leastHorizontalSpeed) {
      end.leastHorizontalSpeed = data.u;
      end.leastHorizontalSpeedStep = count;
    }
    const bool landed = stopRuleHolds(data);
    if (!landed && end.firstStepUnderGround == 0 && goingDownUnderGround(data))
      end.firstStepUnderGround = count;
    const bool stop = landed || stopRuleCanNeverHold(data) || sameBits(before, stateOf(data));
    faults.afterStatement(22);
    if (stop) {
      end.steps = count;
      end.landed = landed;
      return end;
    }
  }
}

void KeptSteps::afterStep(const RunData& data, long step, bool vertex) {
  // The held step was not the last, so it is passed on only if due. With every_ 10 and a run of 23
  // steps without a vertex, 1, 10 and 20 go out here and 23 from finish.
  if (held_ && keepHeld_) keep(heldData_, heldStep_, heldVertex_, false);
  heldData_ = data;
  heldStep_ = step;
  heldVertex_ = vertex;
  // Needs a nonzero every_, as it divides.
  keepHeld_ = step == 1 || step % every_ == 0 || vertex;
  held_ = true;
}

void KeptSteps::finish() {
  if (held_) keep(heldData_, heldStep_, heldVertex_, true);
  held_ = false;
}

}  // namespace fragtraj

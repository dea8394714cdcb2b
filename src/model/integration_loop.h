// The integration loop: Runge-Kutta steps until the fragment is back at
// ground level, or until no later step could ever bring it there.
#pragma once

#include "base/fault_state.h"
#include "model/run_data.h"

namespace fragtraj {

// Sees the state after every step; the trajectory tables are built from it.
class StepObserver {
 public:
  virtual ~StepObserver() = default;
  // STEP counts from 1; VERTEX is true when this step recorded the vertex.
  virtual void afterStep(const RunData& data, long step, bool vertex) = 0;
};

// The steps a trajectory table shows: the first, every EVERY-th, each that
// recorded the vertex, and the last, marked as such. A step is passed on when
// the next one arrives (or at finish), so that the last can carry its mark.
class KeptSteps : public StepObserver {
 public:
  explicit KeptSteps(long every) : every_(every) {}
  void afterStep(const RunData& data, long step, bool vertex) final;
  // Passes on the last step; call once, after the run.
  void finish();

 protected:
  virtual void keep(const RunData& data, long step, bool vertex, bool last) = 0;

 private:
  long every_;
  bool held_ = false;
  bool keepHeld_ = false;
  RunData heldData_{};
  long heldStep_ = 0;
  bool heldVertex_ = false;
};

struct LoopEnd {
  long steps = 0;
  bool landed = false;  // the stop rule held; false: it could never hold
  // The least horizontal speed u relative to the air, at launch (step 0) or
  // after any step, and the first step that had it: where u reaches 0, the
  // distance no longer stands for the time and the run's checker says so.
  float leastHorizontalSpeed = 0;
  long leastHorizontalSpeedStep = 0;
  // The first step that ended under the ground, going down, before the stop
  // rule held (0: none): with x still at most 10 m the rule cannot hold, so
  // the path goes on under the ground, and the run's checker says so. (Not
  // merely at the rule's ground level of 0.005 m: a flat throw from the
  // ground is that low while it rises.)
  long firstStepUnderGround = 0;
};

// Statements 20 and 22 around the steps. STEPS, when given, counts the steps
// begun as they begin, so that a fault reporter knows the step in progress.
LoopEnd integrateTrajectory(RunData& data, FaultState& faults, StepObserver* observer = nullptr,
                            long* steps = nullptr);

// True when the step left x, u, p, y and t bit for bit as they were: every
// later step would do the same, so the loop could never end otherwise.
bool stateFrozen(const RunData& before, const RunData& after);

}  // namespace fragtraj

// Every calculator run held to its own equations: its launch state flown
// accurately (the same launch, the same forces, solved to a tolerance), and
// its range, time of flight and terminal speed compared with that flight's.
// The fixed step over the horizontal distance stops at the first step under
// the ground, which on a steep descent ends far below it: this names it.
#pragma once

#include "flight/accurate_flight.h"
#include "model/run_case.h"

namespace fragtraj::flight {

// How far the calculator's numbers may lie from its own flight's, relative.
inline constexpr double defaultCalculatorTolerance = 0.01;
// The tolerance its own flight is solved to: ten thousand times finer than a
// comparison to 1 %, at half the cost of the accurate flight's default.
inline constexpr double calculatorCheckRtol = 1e-6;

struct CalculatorCheckOptions {
  double tolerance = defaultCalculatorTolerance;
  double rtol = calculatorCheckRtol;  // the reference flight's
  const CancelFlag* cancel = nullptr;
};

// checkRun's rules for the run OUTCOME of ENTRIES, and the comparison with its
// own flight: a run checkRun finds ok is unconverged (with the differences in
// words) where range, time of flight or terminal speed lie more than the
// tolerance from it. The comparison stays in the check whenever both have
// finite numbers, whatever the status.
RunCheck checkCalculatorRun(const EntryValues& entries, const RunOutcome& outcome,
                            const CalculatorCheckOptions& options = {});

}  // namespace fragtraj::flight

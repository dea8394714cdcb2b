// The results report: the "RESULTS:" panel and its nine rows.
#pragma once

#include "console/console.h"
#include "model/run_case.h"

namespace fragtraj {

// The panel and the rows of OUTCOME's report, each text placed as the model
// worked it out.
void printResults(const RunOutcome& outcome, Console& console);

}  // namespace fragtraj

// The results report: the "RESULTS:" panel and its nine rows.
#pragma once

#include "console/console.h"
#include "run/run_data.h"

namespace fragtraj {

void printResults(const RunData& data, Console& console);

}  // namespace fragtraj

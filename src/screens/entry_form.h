// The data entry form: fourteen prompts, each read into its RunData field.
#pragma once

#include "console/console.h"
#include "run/run_data.h"

namespace fragtraj {

void runDataEntryForm(RunData& data, Console& console);

}  // namespace fragtraj

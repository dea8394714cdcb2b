// The data entry form: fourteen prompts, each read into its RunData field.
#pragma once

#include "console/console.h"
#include "run/run_data.h"

namespace fragtraj {

void runDataEntryForm(RunData& data, Console& console);

// The "INITIAL DATA" panel that frames the form: title on row 2, frame on
// rows 3 to 22 and columns 10 to 71.
void drawInitialDataPanel(Console& console, const RunData& data);

}  // namespace fragtraj

// The interactive run: the form, the integration, the report, the last key.
#pragma once

#include "console/console.h"

namespace fragtraj {

// Performs the whole run on the program's thread; ends by throwing RunEnded.
[[noreturn]] void runCalculation(Console& console);

}  // namespace fragtraj

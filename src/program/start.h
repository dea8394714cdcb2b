// Starting the interactive calculator on a display.
#pragma once

#include "base/display_choice.h"

namespace fragtraj {

// Opens the chosen display (automatic: the one FRAGTRAJ_DISPLAY names, else
// the first that fits), runs the calculation on the program's thread beside
// it and returns the exit status. A display that cannot start says why in
// one line on standard error, and the status is 1.
int startDisplays(DisplayChoice choice);

}  // namespace fragtraj

// Numeric line input: one number typed at the cursor, every keystroke checked.
#pragma once

#include "console/console.h"

namespace fragtraj {

// Returns at Enter, the number in target and a line break made; returns at
// once on a stop request, without the line break.
void readNumber(Console& console, float& target);

}  // namespace fragtraj

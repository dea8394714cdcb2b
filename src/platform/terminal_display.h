// The terminal display: the same 80 x 25 grid in a terminal, for machines
// where no window can be opened.
#pragma once

#include <memory>

#include "platform/display.h"

namespace fragtraj {

// Takes over the terminal on standard input and output, or returns nothing.
std::unique_ptr<Display> openTerminalDisplay();

}  // namespace fragtraj

// The window display lives in a module of its own, loaded only when a window
// is tried, so the pipe and terminal displays neither load SDL nor need it.
#pragma once

#include <memory>
#include <string>

#include "displays/common/display.h"

namespace fragtraj {

// Loads the window module and opens the window, or returns nothing when the
// module, SDL or a window cannot be had, and says why in whyNot. What SDL
// prints meanwhile is not shown: the reason is ours to give, in one line.
std::unique_ptr<Display> openWindowDisplay(std::string* whyNot);

}  // namespace fragtraj

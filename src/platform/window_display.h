// The window display: SDL2, 640 x 400 "Untitled", VGA glyphs, blinking cursor.
// It lives in a module of its own, loaded only when a window is tried, so the
// pipe and terminal displays neither load SDL nor need it installed.
#pragma once

#include <memory>

#include "platform/display.h"

namespace fragtraj {

// Loads the window module and opens the window, or returns nothing when the
// module, SDL or a window cannot be had.
std::unique_ptr<Display> openWindowDisplay();

// Inside the module: opens the SDL window, or returns nothing.
std::unique_ptr<Display> openSdlWindowDisplay();

}  // namespace fragtraj

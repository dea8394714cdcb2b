// The window display: SDL2, 640 x 400 "Untitled", VGA glyphs, blinking cursor.
// Built as the module that the program loads when it tries a window.
#pragma once

#include <memory>

#include "displays/common/display.h"

namespace fragtraj {

// Inside the module: opens the SDL window, or returns nothing.
std::unique_ptr<Display> openSdlWindowDisplay();

}  // namespace fragtraj

// The window display: SDL2, 640 x 400 "Untitled", VGA glyphs, blinking cursor.
#pragma once

#include <memory>

#include "platform/display.h"

namespace fragtraj {

// Opens the window, or returns nothing when no window can be had.
std::unique_ptr<Display> openWindowDisplay();

}  // namespace fragtraj

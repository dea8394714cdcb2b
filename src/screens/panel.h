// The framed panel: a title and a double-line frame whose interior is blanked.
#pragma once

#include <string_view>

#include "console/console.h"

namespace fragtraj {

// top and left are the frame itself; bottom and right the last interior row and column.
void drawPanel(Console& console, const float& foreground, const float& background,
               const float& top, const float& left, const float& bottom, const float& right,
               std::string_view title);

}  // namespace fragtraj

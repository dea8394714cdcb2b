// The framed panel: a title and a double-line frame whose interior is blanked.
#pragma once

#include <string_view>

#include "console/console.h"

namespace fragtraj {

// top and left are the frame itself; bottom and right the last interior row and column.
void drawPanel(Console& console, const float& foreground, const float& background,
               const float& top, const float& left, const float& bottom, const float& right,
               std::string_view title);

// A piece fitted to the line (a line break first if it does not fit), then
// written without a line end.
void printPiece(Console& console, std::string_view piece);

}  // namespace fragtraj

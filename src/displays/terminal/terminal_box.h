// The message box of the terminal display: drawn as framed cells over a copy
// of the screen, and answered from keys. Pure: no terminal here.
#pragma once

#include <optional>

#include "base/fault_state.h"
#include "console/key_queue.h"
#include "console/text_screen.h"

namespace fragtraj {

// Where the box lies on the grid, rows and columns from 1, borders included.
struct BoxFrame {
  int top = 1, left = 1, bottom = 1, right = 1;
};

// The box's place for a request: centred, wide enough for its longest line.
BoxFrame boxFrameFor(const MessageBoxRequest& box);

// Draws the box over cells; `selected` is the highlighted button (0 Yes or OK, 1 No).
void drawBox(CellGrid& cells, const MessageBoxRequest& box, int selected);

struct BoxKeyResult {
  int selected = 0;
  std::optional<BoxAnswer> answer;  // set when the key answers the box
};

// Y, N, Enter, Escape and Space answer; Left, Right and Tab move between buttons.
BoxKeyResult boxKey(const MessageBoxRequest& box, int selected, Key key);

}  // namespace fragtraj

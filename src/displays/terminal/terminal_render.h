// Turns the picture the terminal is to show into the bytes that bring it
// there from what it showed before: only changed cells, one buffer per frame.
// Pure: it writes into a string and never touches a terminal.
#pragma once

#include <string>

#include "console/frame_mailbox.h"

namespace fragtraj {

enum class ColourMode { sixteen, trueColour };

// 24-bit colour only where the terminal says it has it.
ColourMode colourModeFor(const char* colorterm);

class TerminalRenderer {
 public:
  explicit TerminalRenderer(ColourMode mode) : mode_(mode) {}

  // What the terminal shows is unknown (start, resize): the next render redraws all.
  void invalidate() { known_ = false; }

  // Appends the bytes that make the terminal show `picture`; nothing when it already does.
  void render(const Frame& picture, std::string& out);

  // A terminal smaller than the grid: one line asking for a larger one.
  void renderTooSmall(int columns, int rows, std::string& out);

 private:
  void drawCells(const Frame& picture, std::string& out);
  void setAttribute(std::uint8_t attribute, std::string& out);

  ColourMode mode_;
  bool known_ = false;       // shown_ and the cursor state are what the terminal shows
  Frame shown_{};  // the picture last drawn
  int attribute_ = -1;       // the terminal's current colours as an attribute; -1 unknown
};

}  // namespace fragtraj

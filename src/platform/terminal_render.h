// Turns the picture the terminal is to show into the bytes that bring it
// there from what it showed before: only changed cells, one buffer per frame.
// Pure: it writes into a string and never touches a terminal.
#pragma once

#include <string>

#include "console/text_screen.h"

namespace fragtraj {

enum class ColourMode { sixteen, trueColour };

// 24-bit colour only where the terminal says it has it.
ColourMode colourModeFor(const char* colorterm);

struct TerminalPicture {
  CellGrid cells{};
  int cursorRow = 1;
  int cursorColumn = 1;
  bool cursorVisible = false;
  friend bool operator==(const TerminalPicture&, const TerminalPicture&) = default;
};

class TerminalRenderer {
 public:
  explicit TerminalRenderer(ColourMode mode) : mode_(mode) {}

  // What the terminal shows is unknown (start, resize): the next render redraws all.
  void invalidate() { known_ = false; }

  // Appends the bytes that make the terminal show `picture`; nothing when it already does.
  void render(const TerminalPicture& picture, std::string& out);

  // A terminal smaller than the grid: one line asking for a larger one.
  void renderTooSmall(int columns, int rows, std::string& out);

 private:
  void drawCells(const TerminalPicture& picture, std::string& out);
  void setAttribute(std::uint8_t attribute, std::string& out);

  ColourMode mode_;
  bool known_ = false;       // shown_ and the cursor state are what the terminal shows
  TerminalPicture shown_{};  // the picture last drawn
  int attribute_ = -1;       // the terminal's current colours as an attribute; -1 unknown
};

}  // namespace fragtraj

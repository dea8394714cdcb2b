// The pure writing rules of the text screen.
#include "console/text_screen.h"

#include <algorithm>

namespace fragtraj {

std::uint8_t TextScreen::currentAttribute() const {
  int attribute = currentBackground * 16 + currentForeground % 16;
  if (currentForeground >= 16) attribute += 128;
  return static_cast<std::uint8_t>(attribute);
}

static void blankRow(TextScreen& screen, int row) {
  std::fill_n(&screen.at(row, 1), screenColumns, screen.blank());
}

void newLine(TextScreen& screen) {
  screen.lineBreakPending = false;  // a break made now pays any owed one
  screen.cursorRow += 1;
  screen.cursorColumn = 1;
  if (screen.cursorRow <= screen.regionBottom) return;
  // Scroll the region only; rows outside it stay where they are.
  auto first = screen.cells.begin() + TextScreen::index(screen.regionTop, 1);
  auto last = screen.cells.begin() + TextScreen::index(screen.regionBottom + 1, 1);
  std::copy(first + screenColumns, last, first);
  blankRow(screen, screen.regionBottom);
  screen.cursorRow = screen.regionBottom;
}

void writeText(TextScreen& screen, std::string_view text, bool endLine,
               const BellHandler& onBell) {
  // The owed break is paid by the first byte that is shown; a bell shows
  // nothing, so it neither pays the break nor cancels it.
  bool lastByteBrokeLine = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    lastByteBrokeLine = false;
    if (byte == 7) {
      if (onBell) onBell();
      continue;
    }
    if (screen.lineBreakPending) {
      screen.lineBreakPending = false;
      newLine(screen);
    }
    screen.at(screen.cursorRow, screen.cursorColumn) = Cell{byte, screen.currentAttribute()};
    screen.cursorColumn += 1;
    if (screen.cursorColumn == screenColumns + 1) {
      if (i + 1 < text.size() || endLine) {
        newLine(screen);
        lastByteBrokeLine = true;
      } else {
        screen.cursorColumn = screenColumns;
        screen.lineBreakPending = true;
      }
    }
  }
  if (!endLine || lastByteBrokeLine) return;
  // Ending the line while a break is owed makes that one break, not two.
  screen.lineBreakPending = false;
  newLine(screen);
}

void clearScreen(TextScreen& screen) {
  for (int row = screen.regionTop; row <= screen.regionBottom; ++row) blankRow(screen, row);
  blankRow(screen, screenRows);
  screen.cursorRow = screen.regionTop;
  screen.cursorColumn = 1;
  screen.lineBreakPending = false;  // the break was owed at the old position
}

}  // namespace fragtraj

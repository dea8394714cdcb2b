// The 80 x 25 text screen and the pure rules for writing on it: cells, cursor,
// scrolling region and the owed line break. No display code and no faults here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace fragtraj {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

// The double-line frame characters of code page 437.
inline constexpr std::uint8_t frameTopLeft = 0xC9, frameTopRight = 0xBB;
inline constexpr std::uint8_t frameBottomLeft = 0xC8, frameBottomRight = 0xBC;
inline constexpr std::uint8_t frameHorizontal = 0xCD, frameVertical = 0xBA;

struct Cell {
  std::uint8_t character = 32;
  std::uint8_t attribute = 7;  // foreground bits 0-3, background bits 4-6, bit 7: foreground 16..31
  friend bool operator==(Cell, Cell) = default;
};

using CellGrid = std::array<Cell, screenRows * screenColumns>;  // row by row

struct TextScreen {
  CellGrid cells{};
  int currentForeground = 7;
  int currentBackground = 0;
  int cursorRow = 1;
  int cursorColumn = 1;
  int regionTop = 1;
  int regionBottom = 24;        // row 25 lies outside the region
  bool lineBreakPending = false;  // a write ended in column 80: the break is owed to the next byte
  bool cursorVisible = false;

  Cell& at(int row, int column) { return cells[index(row, column)]; }
  const Cell& at(int row, int column) const { return cells[index(row, column)]; }
  std::uint8_t currentAttribute() const;
  Cell blank() const { return Cell{32, currentAttribute()}; }

  static int index(int row, int column) { return (row - 1) * screenColumns + (column - 1); }
};

// Called for byte 7, which shows nothing and moves nothing.
using BellHandler = std::function<void()>;

// The line break: next row, column 1, scrolling the region when it is passed.
void newLine(TextScreen& screen);

// Writes the bytes of text at the cursor; ends the line when endLine is set.
// A text that ends exactly in column 80 owes its line break to the next byte.
void writeText(TextScreen& screen, std::string_view text, bool endLine,
               const BellHandler& onBell = {});

// Blanks rows regionTop..regionBottom and row 25; cursor to the region's first
// row, which cancels an owed break as any cursor move does.
void clearScreen(TextScreen& screen);

}  // namespace fragtraj

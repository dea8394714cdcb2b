// The framed panel: the colours, a title one row above the frame, and a
// double-line frame whose interior is blanked. It checks nothing and keeps no state.
#include "screens/panel.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fragtraj {
namespace {

// An end character, w copies of the fill, the other end; a negative w leaves
// just the two ends side by side.
std::string framePiece(std::uint8_t first, std::uint8_t fill, int w, std::uint8_t last) {
  std::string piece(1, static_cast<char>(first));
  if (w > 0) piece.append(static_cast<std::size_t>(w), static_cast<char>(fill));
  piece.push_back(static_cast<char>(last));
  return piece;
}

// A piece is fitted to the line, then written without a line end: two statements.
void printCheckedPiece(Console& console, std::string_view piece, StatementNumber fitStatement) {
  console.fitText(static_cast<int>(piece.size()));
  console.faults().afterStatement(fitStatement);
  console.writeText(piece, false);
  console.faults().afterStatement(fitStatement + 1);
}

}  // namespace

// Statements 150-166. Every coordinate, colour and count is a single rounded
// halves-to-even where it is used; the differences and sums are formed in single.
void drawPanel(Console& console, const float& foreground, const float& background,
               const float& top, const float& left, const float& bottom, const float& right,
               std::string_view title) {
  FaultState& faults = console.faults();
  console.setColours(wholeNumber(foreground), wholeNumber(background));
  faults.afterStatement(150);

  console.placeCursor(wholeNumber(top - 1), wholeNumber(left));
  faults.afterStatement(151);
  printCheckedPiece(console, title, 152);  // whole, however wide the frame
  console.writeText("", true);
  faults.afterStatement(154);

  // right and bottom are the last interior column and row, so the frame is
  // w + 2 columns wide and its bottom edge lies on row bottom + 1.
  const int w = wholeNumber(right - left);
  faults.afterStatement(155);

  console.placeCursor(wholeNumber(top), wholeNumber(left));
  faults.afterStatement(156);
  printCheckedPiece(console, framePiece(frameTopLeft, frameHorizontal, w, frameTopRight), 157);

  // The counter is a single, as the coordinates are; the test comes before
  // each pass, so no side row is drawn when bottom is below top + 1 (or NaN).
  const std::string sideRow = framePiece(frameVertical, ' ', w, frameVertical);
  float r = top + 1;
  faults.afterStatement(159);
  while (r <= bottom) {
    console.placeCursor(wholeNumber(r), wholeNumber(left));
    faults.afterStatement(160);
    printCheckedPiece(console, sideRow, 161);
    r = r + 1;
    faults.afterStatement(163);
  }

  console.placeCursor(wholeNumber(bottom + 1), wholeNumber(left));
  faults.afterStatement(164);
  printCheckedPiece(console, framePiece(frameBottomLeft, frameHorizontal, w, frameBottomRight), 165);
}

void printPiece(Console& console, std::string_view piece) {
  console.fitText(static_cast<int>(piece.size()));
  console.writeText(piece, false);
}

}  // namespace fragtraj

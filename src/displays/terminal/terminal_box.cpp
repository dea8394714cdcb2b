// The terminal's message box: layout, drawing and keys.
#include "displays/terminal/terminal_box.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "displays/common/key_decoder.h"

namespace fragtraj {

namespace {

// Lays out a message box in the middle of the text screen, draws it into a grid of cells and turns
// keys into answers. The frame is worked out afresh from the request on each call, so measuring
// and drawing share the same line-splitting and caption-cutting helpers and cannot disagree. The
// code keeps no state: the caller holds the selected button, 0 for Yes and 1 for No, passes it to
// drawing and key handling, and takes the new value from the key result.
constexpr std::uint8_t bodyAttribute = 0x70;      // black on grey
constexpr std::uint8_t selectedAttribute = 0x0F;  // bright white on black
constexpr int margin = 2;                          // blank columns inside each border
constexpr int narrowest = 30;
// Text this wide plus margins and borders fills the screen exactly; an 80-column screen would
// leave 74.
constexpr int widestText = screenColumns - 2 - 2 * margin;
constexpr int mostLines = screenRows - 5;  // borders, two blank rows, the buttons row

constexpr std::string_view yesButton = "[ Yes ]", noButton = "[ No ]", okButton = "[ OK ]";
constexpr int buttonGap = 4;

// The views point into box.message, so the request must outlive them. Long lines are cut, not
// wrapped, and lines past mostLines are dropped. An empty message still gives one empty line.
std::vector<std::string_view> messageLines(const MessageBoxRequest& box) {
  std::vector<std::string_view> lines;
  std::string_view rest = box.message;
  for (;;) {
    const size_t end = rest.find('\n');
    // With no newline left, end is npos and the inner substr takes the whole rest.
    lines.push_back(rest.substr(0, std::min(rest.substr(0, end).size(), size_t{widestText})));
    if (end == std::string_view::npos || static_cast<int>(lines.size()) == mostLines) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

int buttonsWidth(const MessageBoxRequest& box) {
  return box.yesNo ? static_cast<int>(yesButton.size() + buttonGap + noButton.size())
                   : static_cast<int>(okButton.size());
}

std::string_view captionText(const MessageBoxRequest& box) {
  // The caption sits in the top border between a space on each side.
  return std::string_view(box.caption).substr(0, size_t{widestText - 2});
}

// Rows and columns count from 1; a cell off the screen is dropped silently.
void put(CellGrid& cells, int row, int column, std::uint8_t character, std::uint8_t attribute) {
  if (row < 1 || row > screenRows || column < 1 || column > screenColumns) return;
  cells[TextScreen::index(row, column)] = Cell{character, attribute};
}

void putText(CellGrid& cells, int row, int column, std::string_view text, std::uint8_t attribute) {
  for (char c : text) put(cells, row, column++, static_cast<std::uint8_t>(c), attribute);
}

}  // namespace

BoxFrame boxFrameFor(const MessageBoxRequest& box) {
  const std::vector<std::string_view> lines = messageLines(box);
  // The 2 counts the spaces around the caption.
  int inner = std::max(buttonsWidth(box), static_cast<int>(captionText(box).size()) + 2);
  for (std::string_view line : lines) inner = std::max(inner, static_cast<int>(line.size()));
  // A Yes/No box with short text has inner 7 + 4 + 6 = 17, which makes 23 and is raised to 30; a
  // 40-character line makes 46.
  const int width = std::max(narrowest, inner + 2 * margin + 2);
  const int height = static_cast<int>(lines.size()) + 5;
  BoxFrame frame;
  // An odd spare row is left below the box, as the division rounds down.
  frame.top = (screenRows - height) / 2 + 1;
  frame.left = (screenColumns - width) / 2 + 1;
  frame.bottom = frame.top + height - 1;
  frame.right = frame.left + width - 1;
  return frame;
}

void drawBox(CellGrid& cells, const MessageBoxRequest& box, int selected) {
  const BoxFrame frame = boxFrameFor(box);
  for (int row = frame.top; row <= frame.bottom; ++row) {
    for (int column = frame.left; column <= frame.right; ++column) {
      const bool topOrBottom = row == frame.top || row == frame.bottom;
      const bool side = column == frame.left || column == frame.right;
      std::uint8_t character = ' ';
      if (topOrBottom && side) {
        character = row == frame.top ? (column == frame.left ? frameTopLeft : frameTopRight)
                                     : (column == frame.left ? frameBottomLeft : frameBottomRight);
      } else if (topOrBottom) {
        character = frameHorizontal;
      } else if (side) {
        character = frameVertical;
      }
      put(cells, row, column, character, bodyAttribute);
    }
  }
  const std::string_view caption = captionText(box);
  const int width = frame.right - frame.left + 1;
  const int captionColumn = frame.left + (width - static_cast<int>(caption.size()) - 2) / 2;
  // Written after the border, whose cells it replaces.
  putText(cells, frame.top, captionColumn, " " + std::string(caption) + " ", bodyAttribute);

  int row = frame.top + 2;
  // Starts below one blank row; the height of lines plus 5 leaves another above the buttons.
  for (std::string_view line : messageLines(box)) putText(cells, row++, frame.left + 1 + margin, line, bodyAttribute);

  const int buttonsRow = frame.bottom - 1;
  int column = frame.left + (width - buttonsWidth(box)) / 2;
  if (!box.yesNo) {
    putText(cells, buttonsRow, column, okButton, selectedAttribute);
    return;
  }
  putText(cells, buttonsRow, column, yesButton, selected == 0 ? selectedAttribute : bodyAttribute);
  column += static_cast<int>(yesButton.size()) + buttonGap;
  putText(cells, buttonsRow, column, noButton, selected == 1 ? selectedAttribute : bodyAttribute);
}

// With no answer set the box stays open, and only the selection may have changed.
BoxKeyResult boxKey(const MessageBoxRequest& box, int selected, Key key) {
  BoxKeyResult result{selected, std::nullopt};
  const BoxAnswer chosen = selected == 0 ? BoxAnswer::yes : BoxAnswer::no;
  if (!box.yesNo) {
    switch (key.character) {
      case enterByte: case escapeByte: case ' ': case 'o': case 'O':
        result.answer = BoxAnswer::ok;
        break;
      default:
        break;
    }
    return result;
  }
  // Arrows select without wrapping round and never answer.
  if (key.isExtended()) {
    if (key.scanCode == scan::left) result.selected = 0;
    if (key.scanCode == scan::right) result.selected = 1;
    return result;
  }
  switch (key.character) {
    case 'y': case 'Y': result.answer = BoxAnswer::yes; break;
    case 'n': case 'N': case escapeByte: result.answer = BoxAnswer::no; break;
    case enterByte: case ' ': result.answer = chosen; break;
    // Swaps 0 and 1, so selected must be one of these.
    case '\t': result.selected = 1 - selected; break;
    default: break;
  }
  return result;
}

}  // namespace fragtraj

// The terminal renderer: cursor moves, colours and UTF-8 characters.
#include "displays/terminal/terminal_render.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "displays/common/code_page_437.h"
#include "displays/common/palette.h"

namespace fragtraj {

namespace {

// The screen numbers its colours blue-first, the terminal red-first.
constexpr std::array<int, 8> ansiIndex = {0, 4, 2, 6, 1, 5, 3, 7};

// A cursor move costs about six bytes: a shorter gap of unchanged cells is rewritten.
constexpr int longestRewrittenGap = 4;

void appendNumber(std::string& out, int value) {
  char digits[12];
  const int length = std::snprintf(digits, sizeof digits, "%d", value);
  out.append(digits, static_cast<size_t>(length));
}

void moveCursor(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row);
  out += ';';
  appendNumber(out, column);
  out += 'H';
}

void appendRgb(std::string& out, const char* lead, Rgb colour) {
  out += lead;
  appendNumber(out, colour.red);
  out += ';';
  appendNumber(out, colour.green);
  out += ';';
  appendNumber(out, colour.blue);
}

}  // namespace

ColourMode colourModeFor(const char* colorterm) {
  if (colorterm == nullptr) return ColourMode::sixteen;
  const bool deep = std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0;
  return deep ? ColourMode::trueColour : ColourMode::sixteen;
}

void TerminalRenderer::setAttribute(std::uint8_t attribute, std::string& out) {
  if (attribute_ == attribute) return;
  attribute_ = attribute;
  // Bit 7 (foreground 16..31) is not shown: the colour is that of bits 0-3.
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  out += "\x1b[0";
  if (mode_ == ColourMode::trueColour) {
    appendRgb(out, ";38;2;", consolePalette[foreground]);
    appendRgb(out, ";48;2;", consolePalette[background]);
  } else {
    out += ';';
    appendNumber(out, (foreground < 8 ? 30 : 90) + ansiIndex[foreground & 7]);
    out += ';';
    appendNumber(out, 40 + ansiIndex[background]);
  }
  out += 'm';
}

void TerminalRenderer::drawCells(const Frame& picture, std::string& out) {
  for (int row = 1; row <= screenRows; ++row) {
    int at = 0;  // the terminal cursor's column on this row after our last write; 0 unknown
    for (int column = 1; column <= screenColumns; ++column) {
      const int index = TextScreen::index(row, column);
      const Cell cell = picture.cells[index];
      if (known_ && shown_.cells[index] == cell) continue;
      if (at == 0 || column - at > longestRewrittenGap) {
        moveCursor(out, row, column);
      } else {
        for (int gap = at; gap < column; ++gap) {  // cheaper than a move
          const Cell same = picture.cells[TextScreen::index(row, gap)];
          setAttribute(same.attribute, out);
          appendScreenByte(out, same.character);
        }
      }
      setAttribute(cell.attribute, out);
      appendScreenByte(out, cell.character);
      // After column 80 the terminal holds a pending wrap: the next run moves first.
      at = column < screenColumns ? column + 1 : 0;
    }
  }
}

void TerminalRenderer::render(const Frame& picture, std::string& out) {
  if (known_ && picture == shown_) return;
  const bool cellsChanged = !known_ || picture.cells != shown_.cells;
  const bool cursorWasShown = known_ && shown_.cursorVisible;
  if (cellsChanged) {
    if (cursorWasShown) out += "\x1b[?25l";  // no cursor hopping about while cells are drawn
    if (!known_) {
      out += "\x1b[0m\x1b[2J\x1b[3 q";
      attribute_ = -1;
    }
    drawCells(picture, out);
  }
  if (picture.cursorVisible) {
    moveCursor(out, picture.cursorRow, picture.cursorColumn);
    if (cellsChanged || !cursorWasShown) out += "\x1b[?25h";
  } else if (cursorWasShown && !cellsChanged) {
    out += "\x1b[?25l";
  } else if (!known_) {
    out += "\x1b[?25l";
  }
  shown_ = picture;
  known_ = true;
}

void TerminalRenderer::renderTooSmall(int columns, int rows, std::string& out) {
  char request[96];
  std::snprintf(request, sizeof request, "Please enlarge the terminal to %d x %d (it is %d x %d).",
                screenColumns, screenRows, columns, rows);
  std::string line = request;
  if (columns > 0 && static_cast<int>(line.size()) > columns) line.resize(static_cast<size_t>(columns));
  out += "\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
  out += line;
  attribute_ = -1;
  known_ = false;  // whatever is drawn next is drawn afresh
}

}  // namespace fragtraj

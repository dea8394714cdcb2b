// The terminal renderer, replayed on a small terminal model: every cell as its
// character, only changed cells re-sent, colours, the cursor, the size request.
#include "displays/terminal/terminal_render.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/tiny_terminal.h"

namespace fragtraj {
namespace {

using testing::TinyTerminal;

// The tests count on a default Frame showing blanks in attribute 7 with the cursor hidden.
Frame blankPicture() { return Frame{}; }

// ADD_FAILURE does not end the test, so every recorded fault is listed.
void expectNoFaults(const TinyTerminal& terminal) {
  for (const std::string& fault : terminal.faults) ADD_FAILURE() << fault;
}

TEST(TerminalRender, EveryByteShowsAsItsCodePage437CharacterAndNoRawControlByteIsSent) {
  Frame picture = blankPicture();
  // Byte i sits in cell i, so it is found at row i / 80 + 1, column i % 80 + 1: byte 201 is at row
  // 3, column 42.
  for (int i = 0; i < 256; ++i) picture.cells[i] = Cell{static_cast<std::uint8_t>(i), 7};
  TerminalRenderer renderer(ColourMode::sixteen);
  std::string out;
  renderer.render(picture, out);
  TinyTerminal terminal;
  terminal.feed(out);
  expectNoFaults(terminal);
  struct Case { int byte; char32_t shown; };
  // Bytes such as 7, 10, 13 and 27 are the delicate ones: sent raw they would ring, move the
  // cursor or open an escape sequence, so they must arrive as their glyphs. Bytes 0 and 255 show
  // as plain spaces.
  for (const Case& c : {Case{0, U' '}, Case{1, U'\u263A'}, Case{7, U'\u2022'}, Case{10, U'\u25D9'},
                        Case{13, U'\u266A'}, Case{27, U'\u2190'}, Case{32, U' '}, Case{65, U'A'},
                        Case{127, U'\u2302'}, Case{130, U'\u00E9'}, Case{201, U'\u2554'},
                        Case{205, U'\u2550'}, Case{254, U'\u25A0'}, Case{255, U' '}}) {
    EXPECT_EQ(terminal.at(c.byte / 80 + 1, c.byte % 80 + 1).character, c.shown) << c.byte;
  }
  EXPECT_EQ(terminal.at(25, 80).character, U' ');
}

TEST(TerminalRender, OnlyTheChangedCellsAreSentAndAShortGapIsRewrittenRatherThanSkipped) {
  struct Changed { int row, column; char character; };
  struct Case {
    const char* what;
    std::vector<Changed> cells;
    std::string sent;
  };
  // Between columns 1 and 4 lie two unchanged cells, and rewriting them takes 2 bytes where a
  // cursor move takes 6. Between columns 4 and 20 lie fifteen, so there the move is shorter. With
  // the cursor hidden, no move back follows the last character.
  const Case cases[] = {
      {"nothing changed", {}, ""},
      {"one cell: a move and that character only", {{12, 40, '7'}}, "\x1b[12;40H7"},
      {"a short gap rewritten, a long one skipped", {{3, 1, 'a'}, {3, 4, 'b'}, {3, 20, 'c'}},
       "\x1b[3;1Ha  b\x1b[3;20Hc"},
  };
  for (const Case& c : cases) {
    TerminalRenderer renderer(ColourMode::sixteen);
    std::string out;
    Frame picture = blankPicture();
    // The first render gives the renderer the picture that the second is compared with.
    renderer.render(picture, out);
    for (const Changed& cell : c.cells) {
      picture.cells[TextScreen::index(cell.row, cell.column)] =
          Cell{static_cast<std::uint8_t>(cell.character), 7};
    }
    // Leaves only the second render's bytes for the exact comparison.
    out.clear();
    renderer.render(picture, out);
    EXPECT_EQ(out, c.sent) << c.what;
  }
}

// The cells, colours and cursor a terminal shows after the renderer's bytes.
struct Shown {
  std::array<testing::TinyCell, 2000> cells;
  int row, column;
  bool visible;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// A hidden cursor is reported as 0, 0, so the defaulted equality ignores where each terminal
// happened to stop drawing.
Shown shownBy(const TinyTerminal& terminal) {
  // Where a hidden cursor rests is of no account.
  if (!terminal.cursorVisible) return Shown{terminal.cells, 0, 0, false};
  return Shown{terminal.cells, terminal.cursorRow, terminal.cursorColumn, true};
}

TEST(TerminalRender, ChangesSentOneByOneLeaveWhatAFreshDrawShows) {
  // With a fixed seed and plain remainders instead of a library distribution, the same pictures
  // come up on every run, and a failing round can be repeated by its number.
  std::mt19937 random(20240611);
  // This renderer and its terminal live through all rounds, so a cell once sent wrongly stays
  // wrong until it changes again. The fresh pair in each round has no past and serves as the
  // reference.
  TerminalRenderer renderer(ColourMode::sixteen);
  TinyTerminal incremental;
  Frame picture = blankPicture();
  for (int round = 0; round < 300; ++round) {
    // From 0 to 39 changes: a round may alter nothing but the cursor, and the same cell may be hit
    // twice.
    const int changes = static_cast<int>(random() % 40);
    for (int k = 0; k < changes; ++k) {
      // About two cells in three keep attribute 7, so both runs of one colour and changes of
      // colour occur.
      const auto attribute = static_cast<std::uint8_t>(random() % 3 == 0 ? random() % 256 : 7);
      picture.cells[random() % 2000] = Cell{static_cast<std::uint8_t>(random() % 256), attribute};
    }
    picture.cursorRow = static_cast<int>(random() % 25) + 1;
    picture.cursorColumn = static_cast<int>(random() % 80) + 1;
    picture.cursorVisible = random() % 2 == 0;
    std::string out;
    renderer.render(picture, out);
    incremental.feed(out);

    TerminalRenderer freshRenderer(ColourMode::sixteen);
    TinyTerminal fresh;
    std::string all;
    freshRenderer.render(picture, all);
    fresh.feed(all);
    // ASSERT stops at the first differing round, as later ones would mostly repeat the same
    // difference.
    ASSERT_EQ(shownBy(incremental), shownBy(fresh)) << "round " << round;
  }
  expectNoFaults(incremental);
}

TEST(TerminalRender, TheCursorIsABlinkingUnderlineShownOnlyWhileVisible) {
  TerminalRenderer renderer(ColourMode::sixteen);
  TinyTerminal terminal;
  Frame picture = blankPicture();
  std::string out;
  renderer.render(picture, out);
  terminal.feed(out);
  // Style 3 is the blinking underline, and it is set by the first render although the cursor is
  // still hidden.
  EXPECT_EQ(terminal.cursorStyle, 3);
  EXPECT_FALSE(terminal.cursorVisible);

  picture.cursorVisible = true;
  picture.cursorRow = 5;
  picture.cursorColumn = 47;
  // The terminal keeps its state between steps, so it must be fed only the new bytes.
  out.clear();
  renderer.render(picture, out);
  terminal.feed(out);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.cursorRow, 5);
  EXPECT_EQ(terminal.cursorColumn, 47);

  picture.cursorVisible = false;
  out.clear();
  renderer.render(picture, out);
  terminal.feed(out);
  EXPECT_FALSE(terminal.cursorVisible);
  // Hiding the cursor with no cell changed sends the hide code alone, without a move.
  EXPECT_EQ(out, "\x1b[?25l");
}

// The SGR parameters the terminal is left with for one cell of this attribute.
std::string coloursOfOneCell(ColourMode mode, std::uint8_t attribute) {
  TerminalRenderer renderer(mode);
  Frame picture = blankPicture();
  picture.cells[0] = Cell{'x', attribute};
  std::string out;
  renderer.render(picture, out);
  TinyTerminal terminal;
  terminal.feed(out);
  // The colours are read from the cell itself, because the blanks drawn after it have their own
  // attribute.
  return terminal.at(1, 1).colours;
}

// The expected text is the foreground first, then the background.
struct ColourCase { std::uint8_t attribute; const char* colours; };

// Take 0x4E: background 4 is red, which the terminal counts as 1, giving 41; foreground 14 is 8 +
// 6, and 6 becomes 3 in the bright range from 90, giving 93. 0x87 yields the same as 0x07, so bit
// 7 does not brighten the background.
TEST(TerminalRender, ColoursTakeTheTerminalsSixteenInItsOwnOrder) {
  // Screen colours count blue, green, cyan, red; the terminal's red, green, yellow, blue.
  for (const ColourCase& c : {ColourCase{0x07, "37;40"}, ColourCase{0x70, "30;47"},
                              ColourCase{0x1F, "97;44"}, ColourCase{0x4E, "93;41"},
                              ColourCase{0x63, "36;43"}, ColourCase{0x08, "90;40"},
                              ColourCase{0x59, "94;45"}, ColourCase{0x87, "37;40"}}) {
    EXPECT_EQ(coloursOfOneCell(ColourMode::sixteen, c.attribute), c.colours) << int(c.attribute);
  }
}

// Foreground 6 is the exception in the palette: brown, with green at 85 instead of 170, as 0x16
// shows.
TEST(TerminalRender, TrueColourSendsThePaletteItself) {
  for (const ColourCase& c : {ColourCase{0x07, "38;2;170;170;170;48;2;0;0;0"},
                              ColourCase{0x16, "38;2;170;85;0;48;2;0;0;170"},
                              ColourCase{0x7D, "38;2;255;85;255;48;2;170;170;170"}}) {
    EXPECT_EQ(coloursOfOneCell(ColourMode::trueColour, c.attribute), c.colours) << int(c.attribute);
  }
}

TEST(TerminalRender, TrueColourOnlyWhereTheTerminalSaysSo) {
  EXPECT_EQ(colourModeFor("truecolor"), ColourMode::trueColour);
  EXPECT_EQ(colourModeFor("24bit"), ColourMode::trueColour);
  // A null pointer is a valid argument and falls back to sixteen colours, as do empty and unknown
  // texts.
  EXPECT_EQ(colourModeFor(nullptr), ColourMode::sixteen);
  EXPECT_EQ(colourModeFor(""), ColourMode::sixteen);
  EXPECT_EQ(colourModeFor("yes"), ColourMode::sixteen);
}

TEST(TerminalRender, ATooSmallTerminalGetsOneLineAndThenAFullRedraw) {
  TerminalRenderer renderer(ColourMode::sixteen);
  std::string out;
  Frame picture = blankPicture();
  picture.cells[TextScreen::index(25, 80)] = Cell{'z', 7};
  renderer.render(picture, out);

  out.clear();
  renderer.renderTooSmall(30, 10, out);
  // This terminal is created after the first render and has not seen the z, so finding it later
  // proves a full redraw.
  TinyTerminal terminal;
  terminal.feed(out);
  expectNoFaults(terminal);
  std::u32string line;
  // The model is 80 columns wide whatever size the renderer was told, so text beyond column 30
  // would show up here.
  for (int column = 1; column <= 80; ++column) line += terminal.at(1, column).character;
  EXPECT_EQ(line.substr(0, 30), U"Please enlarge the terminal to");
  EXPECT_EQ(line.substr(30), std::u32string(50, U' '));  // cut to the terminal's width
  EXPECT_FALSE(terminal.cursorVisible);

  out.clear();
  // Compared with the earlier picture nothing has changed and nothing would be sent;
  // renderTooSmall must therefore make the renderer forget what it drew. The blank at row 1,
  // column 1 shows that the message is overwritten too.
  renderer.render(picture, out);  // the same picture as before, drawn afresh
  terminal.feed(out);
  EXPECT_EQ(terminal.at(1, 1).character, U' ');
  EXPECT_EQ(terminal.at(25, 80).character, U'z');
}

}  // namespace
}  // namespace fragtraj

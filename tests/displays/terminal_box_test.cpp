// The terminal's message box: where it lies, what it shows, what is left
// untouched, and which keys answer it.
#include "displays/terminal/terminal_box.h"

#include <gtest/gtest.h>

#include <string>

#include "displays/common/key_decoder.h"

namespace fragtraj {
namespace {

// Checks the message box's layout, drawing and key handling on plain data, with no terminal
// involved. A request goes to boxFrameFor for its edges, which count from 1 and belong to the box,
// and drawBox then paints it into a cell grid with one button selected. This helper reads part of
// a row back as text, both end columns included, so that captions and buttons can be found
// relative to the frame. boxKey is tested apart from drawing: it takes the selection and a key and
// returns the new selection, with an answer once the box is settled.
std::string rowText(const CellGrid& cells, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) text += static_cast<char>(cells[TextScreen::index(row, column)].character);
  return text;
}

// Fills the grid with letters that repeat every 26 cells. A row is 80 cells, 2 more than three
// rounds, so each cell differs from the one beside it and the one below it, and a shifted or
// copied cell shows up.
CellGrid patterned() {
  CellGrid cells{};
  for (int i = 0; i < screenRows * screenColumns; ++i) cells[i] = Cell{static_cast<std::uint8_t>('a' + i % 26), 7};
  return cells;
}

TEST(TerminalBox, AFaultReportIsFramedInTheMiddleWithCaptionLinesAndButtons) {
  const MessageBoxRequest box = FaultState::faultReport(5, 124);
  const BoxFrame frame = boxFrameFor(box);
  // Three lines: top border, blank, three lines, blank, buttons, bottom border.
  EXPECT_EQ(frame.bottom - frame.top + 1, 8);
  // Compares the free rows above the box with those below. Eight of 25 rows leave 17, an odd
  // number, so a split of 8 and 9 must pass.
  EXPECT_LE(std::abs((frame.top - 1) - (screenRows - frame.bottom)), 1);  // centred, as near as can be
  EXPECT_LE(std::abs((frame.left - 1) - (screenColumns - frame.right)), 1);

  CellGrid cells = patterned();
  drawBox(cells, box, 0);
  const std::string top = rowText(cells, frame.top, frame.left, frame.right);
  // The border bytes lie above 127 and char may be signed, so without the cast 0xC9 could be
  // compared as a negative number.
  EXPECT_EQ(static_cast<std::uint8_t>(top.front()), 0xC9);
  EXPECT_EQ(static_cast<std::uint8_t>(top.back()), 0xBB);
  EXPECT_NE(top.find(" Unhandled Error #5 "), std::string::npos);
  EXPECT_EQ(static_cast<std::uint8_t>(cells[TextScreen::index(frame.bottom, frame.left)].character), 0xC8);
  EXPECT_EQ(static_cast<std::uint8_t>(cells[TextScreen::index(frame.bottom, frame.right)].character), 0xBC);
  EXPECT_EQ(static_cast<std::uint8_t>(cells[TextScreen::index(frame.top + 1, frame.left)].character), 0xBA);
  // Text starts three columns right of the left border's column. The end offsets below are length
  // minus one, as rowText includes its last column: 26 characters end at text + 25.
  const int text = frame.left + 3;
  EXPECT_EQ(rowText(cells, frame.top + 2, text, text + 25), "Line: 124 (in main module)");
  EXPECT_EQ(rowText(cells, frame.top + 3, text, text + 20), "Illegal function call");
  EXPECT_EQ(rowText(cells, frame.top + 4, text, text + 8), "Continue?");
  const std::string buttons = rowText(cells, frame.bottom - 1, frame.left + 1, frame.right - 1);
  EXPECT_NE(buttons.find("[ Yes ]"), std::string::npos);
  EXPECT_NE(buttons.find("[ No ]"), std::string::npos);
}

TEST(TerminalBox, CellsOutsideTheBoxAreLeftAsTheyWere) {
  const MessageBoxRequest box = FaultState::faultReport(5, 143);
  const BoxFrame frame = boxFrameFor(box);
  const CellGrid before = patterned();
  CellGrid cells = before;
  drawBox(cells, box, 1);
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const bool inside = row >= frame.top && row <= frame.bottom && column >= frame.left && column <= frame.right;
      if (inside) continue;
      // The assertion stops at the first damaged cell, since a misplaced box would otherwise
      // report hundreds of them.
      ASSERT_EQ(cells[TextScreen::index(row, column)], before[TextScreen::index(row, column)]) << row << "," << column;
    }
  }
}

TEST(TerminalBox, TheSelectedButtonStandsOut) {
  const MessageBoxRequest box = FaultState::faultReport(5, 124);
  const BoxFrame frame = boxFrameFor(box);
  CellGrid yes{}, no{};
  drawBox(yes, box, 0);
  drawBox(no, box, 1);
  const std::string buttons = rowText(yes, frame.bottom - 1, 1, screenColumns);
  // find counts from 0 and the row was read from column 1, so adding 1 turns the offset into a
  // screen column.
  const int yesColumn = static_cast<int>(buttons.find("[ Yes ]")) + 1;
  const int noColumn = static_cast<int>(buttons.find("[ No ]")) + 1;
  const auto attribute = [](const CellGrid& cells, int row, int column) { return cells[TextScreen::index(row, column)].attribute; };
  // No particular colours are demanded. The two buttons must differ within one box, and Yes when
  // selected must look the same as No when selected.
  EXPECT_NE(attribute(yes, frame.bottom - 1, yesColumn), attribute(yes, frame.bottom - 1, noColumn));
  EXPECT_EQ(attribute(yes, frame.bottom - 1, yesColumn), attribute(no, frame.bottom - 1, noColumn));
}

TEST(TerminalBox, AnOkBoxHasOneButton) {
  const MessageBoxRequest box = FaultState::criticalReport(516);
  const BoxFrame frame = boxFrameFor(box);
  CellGrid cells{};
  drawBox(cells, box, 0);
  const std::string buttons = rowText(cells, frame.bottom - 1, frame.left + 1, frame.right - 1);
  EXPECT_NE(buttons.find("[ OK ]"), std::string::npos);
  EXPECT_EQ(buttons.find("Yes"), std::string::npos);
  // The report was asked for with 516, but its caption carries #16.
  EXPECT_NE(rowText(cells, frame.top, frame.left, frame.right).find("Critical Error #16"), std::string::npos);
}

TEST(TerminalBox, AnOversizedMessageStaysOnTheGrid) {
  // The caption and the first line are both wider than 80 columns, and the message has 41 lines
  // for 25 rows, so the frame has to be limited in both directions.
  MessageBoxRequest box{std::string(200, 'C'), std::string(300, 'm'), true};
  for (int line = 0; line < 40; ++line) box.message += "\nline";
  const BoxFrame frame = boxFrameFor(box);
  EXPECT_GE(frame.top, 1);
  EXPECT_LE(frame.bottom, screenRows);
  EXPECT_GE(frame.left, 1);
  EXPECT_LE(frame.right, screenColumns);
  CellGrid cells{};
  drawBox(cells, box, 0);  // writes nowhere off the grid
  const std::string buttons = rowText(cells, frame.bottom - 1, frame.left + 1, frame.right - 1);
  // Cutting the message must not cost the buttons their row, or the user could not see how to
  // answer.
  EXPECT_NE(buttons.find("[ No ]"), std::string::npos);
}

TEST(TerminalBox, KeysAnswerOrMoveBetweenButtons) {
  const MessageBoxRequest box = FaultState::faultReport(5, 124);
  // An empty answer means the box stays open, perhaps with another button selected.
  struct Case { int selected; Key key; int selectedAfter; std::optional<BoxAnswer> answer; };
  const Key left{0, scan::left}, right{0, scan::right}, up{0, scan::up}, del{127, scan::del};
  const auto ch = [](char c) { return Key{static_cast<std::uint8_t>(c), 0}; };
  // Letters answer whatever is selected, while Enter and Space give the selected button's answer.
  // Right stops at the last button, but Tab goes round from No to Yes. Delete carries character
  // 127 and must still count as no answer.
  for (const Case& c : {Case{0, ch('y'), 0, BoxAnswer::yes}, Case{1, ch('Y'), 1, BoxAnswer::yes},
                        Case{0, ch('n'), 0, BoxAnswer::no}, Case{0, ch('N'), 0, BoxAnswer::no},
                        Case{0, ch(27), 0, BoxAnswer::no}, Case{0, ch(13), 0, BoxAnswer::yes},
                        Case{1, ch(13), 1, BoxAnswer::no}, Case{1, ch(' '), 1, BoxAnswer::no},
                        Case{0, right, 1, std::nullopt}, Case{1, right, 1, std::nullopt},
                        Case{1, left, 0, std::nullopt}, Case{0, ch('\t'), 1, std::nullopt},
                        Case{1, ch('\t'), 0, std::nullopt}, Case{0, ch('a'), 0, std::nullopt},
                        Case{1, up, 1, std::nullopt}, Case{0, del, 0, std::nullopt},
                        Case{0, ch(8), 0, std::nullopt}}) {
    const BoxKeyResult result = boxKey(box, c.selected, c.key);
    EXPECT_EQ(result.selected, c.selectedAfter) << int(c.key.character) << "/" << int(c.key.scanCode);
    EXPECT_EQ(result.answer, c.answer) << int(c.key.character) << "/" << int(c.key.scanCode);
  }
}

TEST(TerminalBox, AnOkBoxIsAnsweredByEnterEscapeOrSpace) {
  const MessageBoxRequest box = FaultState::criticalReport(11);
  for (char c : {'\r', '\x1b', ' ', 'o'}) EXPECT_EQ(boxKey(box, 0, Key{static_cast<std::uint8_t>(c), 0}).answer, BoxAnswer::ok);
  // An OK box has nothing to refuse and nowhere to move, so n and the arrow leave it open.
  EXPECT_EQ(boxKey(box, 0, Key{'n', 0}).answer, std::nullopt);
  EXPECT_EQ(boxKey(box, 0, Key{0, scan::right}).answer, std::nullopt);
}

}  // namespace
}  // namespace fragtraj

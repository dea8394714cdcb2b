// The writing rules of the text screen: owed break, line fitting, scrolling.
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::TestConsole;

// Exactly one screen row: written from column 1, it fills columns 1 to 80 and leaves the break
// after it undecided.
const std::string eighty(80, 'x');

TEST(TextScreen, StartsBlankWithCursorTopLeft) {
  TestConsole t;
  t.console.clearScreen();
  // A blank cell is a space (32) with attribute 7, not a zero byte.
  for (const Cell& cell : t.console.screen().cells) EXPECT_EQ(cell, (Cell{32, 7}));
  EXPECT_EQ(t.console.screen().cursorRow, 1);
  EXPECT_EQ(t.console.screen().cursorColumn, 1);
}

TEST(WriteText, EightyBytesOweOneBreak) {
  TestConsole t;
  t.console.writeText(eighty, false);
  const TextScreen& s = t.console.screen();
  // The cursor rests on column 80, not 81. Only lineBreakPending tells a full row from one whose
  // last column is still to be written.
  EXPECT_EQ(s.cursorRow, 1);
  EXPECT_EQ(s.cursorColumn, 80);
  EXPECT_TRUE(s.lineBreakPending);
  // The owed break is paid before the byte is placed, so y lands at the start of row 2 and the x
  // in column 80 survives.
  t.console.writeText("y", false);
  EXPECT_EQ(s.at(2, 1).character, 'y');
  EXPECT_EQ(s.at(1, 80).character, 'x');
  EXPECT_EQ(s.cursorColumn, 2);
  EXPECT_FALSE(s.lineBreakPending);
}

TEST(WriteText, AnOwedBreakIsCancelledByACursorMoveOrAClearAndPaidByALineBreak) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer; each one runs while a break
    // is owed.
    void (*act)(Console&);
    int row, column;  // where the next byte lands
  };
  const Case cases[] = {
      {"cursor move", [](Console& c) { c.placeCursor(5, 3); }, 5, 3},
      {"clear screen", [](Console& c) { c.clearScreen(); }, 1, 1},
      {"line break", [](Console& c) { c.newLine(); }, 2, 1},
  };
  for (const Case& c : cases) {
    TestConsole t;
    t.console.writeText(eighty, false);
    c.act(t.console);
    EXPECT_FALSE(t.console.screen().lineBreakPending) << c.what;
    // The flag alone would not show a break paid twice. After newLine the byte must land on row 2,
    // because the line break pays the owed one and adds none of its own.
    t.console.writeText("y", false);
    EXPECT_EQ(t.console.screen().at(c.row, c.column).character, 'y') << c.what;
  }
}

TEST(WriteText, EightyBytesWithLineEndBreakOnce) {
  TestConsole t;
  t.console.writeText(eighty, true);
  // The owed break and the line end fall together: row 2, not row 3.
  EXPECT_EQ(t.console.screen().cursorRow, 2);
  EXPECT_EQ(t.console.screen().cursorColumn, 1);
  EXPECT_FALSE(t.console.screen().lineBreakPending);
}

TEST(WriteText, EmptyLineEndPaysTheOwedBreakOnce) {
  TestConsole t;
  t.console.writeText(eighty, false);
  // With no byte to place, the line end itself pays the debt.
  t.console.writeText("", true);
  EXPECT_EQ(t.console.screen().cursorRow, 2);
  EXPECT_EQ(t.console.screen().cursorColumn, 1);
}

TEST(WriteText, EmptyTextWithoutLineEndKeepsTheOwedBreak) {
  TestConsole t;
  t.console.writeText(eighty, false);
  t.console.writeText("", false);
  EXPECT_TRUE(t.console.screen().lineBreakPending);
}

TEST(WriteText, LongTextWrapsAtColumnEighty) {
  TestConsole t;
  // Bytes 81 and 82 go to row 2, columns 1 and 2, which leaves the cursor on column 3.
  t.console.writeText(eighty + "ab", false);
  EXPECT_EQ(t.console.screen().at(2, 1).character, 'a');
  EXPECT_EQ(t.console.screen().cursorRow, 2);
  EXPECT_EQ(t.console.screen().cursorColumn, 3);
}

TEST(WriteText, BellNeitherPaysNorCancelsTheOwedBreak) {
  TestConsole t;
  t.console.writeText(eighty, false);
  t.console.writeText("\a", false);
  EXPECT_EQ(t.host.elapsedMs, 250);
  EXPECT_EQ(t.console.screen().cursorRow, 1);
  EXPECT_EQ(t.console.screen().cursorColumn, 80);
  EXPECT_TRUE(t.console.screen().lineBreakPending);
  // An empty line end after the bell shows that one break is still owed: the cursor reaches row 2
  // and no further.
  t.console.writeText("", true);
  EXPECT_EQ(t.console.screen().cursorRow, 2);
  EXPECT_EQ(t.console.screen().cursorColumn, 1);
}

TEST(WriteText, BellShowsNothingAndMovesNothing) {
  TestConsole t;
  t.console.writeText("a\ab", false);
  EXPECT_EQ(t.trimmedRow(1), "ab");
  EXPECT_EQ(t.host.elapsedMs, 250);
}

TEST(WriteText, UsesTheCurrentColours) {
  TestConsole t;
  t.console.setColours(18, 9);  // foreground 16..31 sets bit 7; background taken mod 8
  t.console.writeText("a", false);
  // 18 is 16 + 2, so foreground 2 with bit 7 (128); background 9 mod 8 is 1, worth 16. Together
  // 146.
  EXPECT_EQ(t.console.screen().at(1, 1).attribute, 1 * 16 + 2 + 128);
}

TEST(FitText, BreaksOnlyWhenThePieceWouldPassColumnEighty) {
  struct Case { int column; int length; bool breaks; };
  // A piece ends at column + length - 1: from 54, 27 bytes end at 80 and fit; from 55 they end at
  // 81 and break. At column 1 even 200 bytes cause no break, as a new row would offer no more
  // room.
  for (const Case c : {Case{25, 27, false}, Case{60, 27, true}, Case{1, 200, false},
                       Case{54, 27, false}, Case{55, 27, true}}) {
    TestConsole t;
    t.console.placeCursor(3, c.column);
    t.console.fitText(c.length);
    EXPECT_EQ(t.console.screen().cursorRow, c.breaks ? 4 : 3) << c.column << " " << c.length;
  }
}

TEST(FitText, DoesNothingWhileABreakIsOwed) {
  TestConsole t;
  t.console.writeText(eighty, false);
  // Ten bytes from column 80 would not fit, yet the break stays owed for the next write to pay;
  // breaking here as well could leave an empty row.
  t.console.fitText(10);
  EXPECT_EQ(t.console.screen().cursorRow, 1);
  EXPECT_TRUE(t.console.screen().lineBreakPending);
}

TEST(NewLine, OnRowTwentyFourScrollsTheRegionAndKeepsRowTwentyFive) {
  TestConsole t;
  // Marks each row with its own letter, A on row 1 to Y on row 25, so that any shifted row can be
  // recognised.
  for (int row = 1; row <= 25; ++row) {
    t.console.placeCursor(row, 1);
    t.console.writeText(std::string(1, static_cast<char>('A' + row - 1)), false);
  }
  t.console.placeCursor(24, 5);
  t.console.newLine();
  // Each row now shows the letter of the row below it: B on row 1, X on row 23. The A is gone.
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(t.trimmedRow(row), std::string(1, static_cast<char>('A' + row))) << row;
  EXPECT_EQ(t.trimmedRow(24), "");
  EXPECT_EQ(t.trimmedRow(25), "Y");
  EXPECT_EQ(t.console.screen().cursorRow, 24);
  EXPECT_EQ(t.console.screen().cursorColumn, 1);
}

TEST(NewLine, OnRowTwentyFiveScrollsRowsOneToTwentyFour) {
  TestConsole t;
  t.console.placeCursor(1, 1);
  t.console.writeText("top", false);
  t.console.placeCursor(25, 1);
  t.console.writeText("bottom", false);
  t.console.newLine();
  EXPECT_EQ(t.trimmedRow(1), "");
  EXPECT_EQ(t.trimmedRow(25), "bottom");
  // The cursor leaves row 25 for the freshly blanked row 24, since row 25 takes no part in the
  // scroll.
  EXPECT_EQ(t.console.screen().cursorRow, 24);
}

}  // namespace
}  // namespace fragtraj

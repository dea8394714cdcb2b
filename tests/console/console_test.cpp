// Console operations: range checks and their faults, the key queue, the end of a run.
#include "console/console.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::TestConsole;

// Row 25 is the last valid row, and row 26 is refused in the next test.
TEST(PlaceCursor, AcceptsRowTwentyFiveOutsideTheRegion) {
  TestConsole t;
  t.console.placeCursor(25, 1);
  EXPECT_EQ(t.console.faults().pendingFault(), 0u);
  EXPECT_EQ(t.console.screen().cursorRow, 25);
}

TEST(PlaceCursor, RefusesOutOfRangeWithoutMoving) {
  struct Case { int row; int column; };
  // Rows below 1 or above 25 and columns below 1 or above 80 are refused. Each case breaks just
  // one of the two limits, so neither check can hide behind the other.
  for (const Case c : {Case{0, 10}, Case{5, 81}, Case{5, 0}, Case{26, 1}}) {
    // A new console for each case, since a pending fault turns later operations into no-ops and
    // would mask the next result.
    TestConsole t;
    // Moves the cursor to a known place first, so that both a partial move and a reset to the
    // start would show.
    t.console.placeCursor(7, 9);
    t.console.placeCursor(c.row, c.column);
    EXPECT_EQ(t.console.faults().pendingFault(), 5u) << c.row << "," << c.column;
    EXPECT_EQ(t.console.screen().cursorRow, 7);
    EXPECT_EQ(t.console.screen().cursorColumn, 9);
  }
}

TEST(SetColours, BackgroundIsTakenModuloEight) {
  TestConsole t;
  // Background 9 is accepted and stored as 9 mod 8 = 1. The range check applies to the number as
  // given, before it is reduced.
  t.console.setColours(7, 9);
  EXPECT_EQ(t.console.faults().pendingFault(), 0u);
  EXPECT_EQ(t.console.screen().currentForeground, 7);
  EXPECT_EQ(t.console.screen().currentBackground, 1);
}

TEST(SetColours, RefusesOutOfRangeWithoutChange) {
  struct Case { int foreground; int background; };
  // 32 and 16 are the first values refused at the top, and -1 is refused for both. The colours
  // expected afterwards are the ones a new console starts with.
  for (const Case c : {Case{32, 0}, Case{7, 16}, Case{-1, 0}, Case{7, -1}}) {
    TestConsole t;
    t.console.setColours(c.foreground, c.background);
    EXPECT_EQ(t.console.faults().pendingFault(), 5u);
    EXPECT_EQ(t.console.screen().currentForeground, 7);
    EXPECT_EQ(t.console.screen().currentBackground, 0);
  }
}

TEST(Console, DoesNothingWhileAFaultIsPending) {
  TestConsole t;
  t.console.placeCursor(3, 3);
  t.console.faults().raiseFault(5);
  // Taken after the fault is raised, as the state that all the calls below must leave alone. Their
  // arguments are in range, so only the pending fault can stop them.
  const TextScreen before = t.console.screen();
  t.console.writeText("text", true);
  t.console.placeCursor(10, 10);
  t.console.setColours(1, 2);
  t.console.newLine();
  t.console.clearScreen();
  // The key goes straight into the queue, so readKey returns nothing because of the fault and not
  // for lack of a key.
  t.console.keys().push(Key{'k', 0});
  EXPECT_FALSE(t.console.readKey());
  EXPECT_EQ(t.console.screen().cells, before.cells);
  EXPECT_EQ(t.console.screen().cursorRow, 3);
  EXPECT_EQ(t.console.screen().currentForeground, 7);
}

TEST(WholeNumber, RoundsHalvesToEven) {
  struct Case { float value; int whole; };
  // A tie goes to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and -0.5 gives 0.
  for (const Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-0.5f, 0}, Case{24.49f, 24},
                       Case{70.0f, 70}}) {
    EXPECT_EQ(wholeNumber(c.value), c.whole) << c.value;
  }
}

TEST(WholeNumber, NonFiniteAndHugeValuesAreRefusedByEveryCheck) {
  TestConsole t;
  for (float value : {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(), 3e9f, -3e9f}) {
    // INT_MIN stands for a value that has no int, such as 3e9, which is above 2147483647. It lies
    // outside the ranges of the console's checks, so a bad number ends in fault 5 without a
    // separate test, as the cursor call below shows.
    EXPECT_EQ(wholeNumber(value), INT_MIN);
  }
  t.console.placeCursor(wholeNumber(std::numeric_limits<float>::quiet_NaN()), 1);
  EXPECT_EQ(t.console.faults().pendingFault(), 5u);
}

TEST(KeyQueue, HoldsFifteenKeysAndLosesTheSixteenth) {
  KeyQueue queue;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(queue.push(Key{static_cast<std::uint8_t>('a' + i), 0}));
  EXPECT_TRUE(queue.full());
  EXPECT_FALSE(queue.push(Key{'z', 0}));
  // The keys come out in the order they went in. The refused sixteenth is not stored, so the queue
  // is empty after fifteen pops.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(queue.pop()->character, 'a' + i);
  EXPECT_FALSE(queue.pop());
  EXPECT_TRUE(queue.push(Key{'q', 0}));  // the ring wraps round
  EXPECT_EQ(queue.pop()->character, 'q');
}

TEST(ReadKey, TellsExtendedKeysFromCharacters) {
  TestConsole t;
  // A character of 0 with a scan code marks an extended key.
  t.console.keys().push(Key{0, 0x48});
  t.console.keys().push(Key{0, 0});  // no scan code: a one-character key of code 0
  EXPECT_TRUE(t.console.readKey()->isExtended());
  EXPECT_FALSE(t.console.readKey()->isExtended());
}

TEST(DiscardKeys, EmptiesTheQueue) {
  TestConsole t;
  t.console.keys().push(Key{'a', 0});
  t.console.keys().push(Key{'b', 0});
  t.console.discardKeys();
  EXPECT_FALSE(t.console.readKey());
}

TEST(EndOfRunWait, ShowsThePromptOnABlankedRowTwentyFive) {
  TestConsole t;
  t.console.placeCursor(25, 1);
  t.console.writeText("old text on the last row", false);
  t.host.type("k");
  EXPECT_THROW(t.console.endOfRunWait(), RunEnded);
  EXPECT_EQ(t.trimmedRow(25), "Press any key to continue");
  EXPECT_EQ(t.console.screen().cursorRow, 25);
  // The prompt is 25 characters long and starts in column 1, so the cursor ends in column 26.
  EXPECT_EQ(t.console.screen().cursorColumn, 26);
  EXPECT_FALSE(t.console.screen().cursorVisible);
}

TEST(EndOfRunWait, IgnoresKeysTypedBeforeIt) {
  TestConsole t;
  t.console.keys().push(Key{'a', 0});
  // With this off, running out of scripted keys does not count as the end of input, so that cannot
  // be what ends the wait.
  t.host.inputEndsWithScript = false;
  t.host.press(Key{0, 0x50});  // an arrow key, typed during the wait, ends it
  try {
    t.console.endOfRunWait();
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.exitStatus, 0);
  }
  EXPECT_FALSE(t.console.stopRequested());
  // The scripted arrow key was used up, so the earlier 'a' was dropped and did not end the wait.
  EXPECT_TRUE(t.host.script.empty());
  EXPECT_TRUE(t.console.keys().empty());
}

TEST(EndOfRunWait, EndsOnAStopRequest) {
  TestConsole t;
  t.host.inputEndsWithScript = false;
  t.console.requestStop();
  EXPECT_THROW(t.console.endOfRunWait(), RunEnded);
}

TEST(EndOfRunWait, EndsAtTheEndOfInput) {
  TestConsole t;  // no key scripted: the input ends
  EXPECT_THROW(t.console.endOfRunWait(), RunEnded);
  // The end of input is turned into a stop request, unlike a key press, which leaves none.
  EXPECT_TRUE(t.console.stopRequested());
}

TEST(Pause, IsCutShortByAStopRequest) {
  TestConsole t;
  t.console.requestStop();
  t.console.pause(std::chrono::milliseconds(250));
  // The host's clock has not moved, so none of the 250 ms was slept: the stop is looked at before
  // the first sleep.
  EXPECT_EQ(t.host.elapsedMs, 0);
}

}  // namespace
}  // namespace fragtraj

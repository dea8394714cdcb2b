// Numeric line input through real keys: what stays on the screen, where the
// cursor ends, what is stored. Which texts pass is checkEntry's own test.
#include "console/numeric_input.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <new>
#include <string>

#include "support/scripted_host.h"

// Counts nothrow allocations so that a test can make one of them fail, as
// memory running out would. Only the test below arms it.
namespace {
int nothrowAllocationsBeforeFailure = -1;  // -1: none fails
}  // namespace

// Replaces the nothrow form for the whole test program, so it has to stand outside any namespace.
// A count of 0 fails this call, a positive count lets that many calls through first, and -1 leaves
// all of them alone.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (nothrowAllocationsBeforeFailure == 0) {
    // Disarms itself, so exactly one allocation fails and whatever the code allocates while
    // reporting the failure succeeds.
    nothrowAllocationsBeforeFailure = -1;
    return nullptr;
  }
  if (nothrowAllocationsBeforeFailure > 0) --nothrowAllocationsBeforeFailure;
  // The ordinary operator new reports failure by throwing, which must not leave a noexcept
  // function, so it becomes the null pointer that nothrow callers expect.
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace fragtraj {
namespace {

using testing::TestConsole;

constexpr Key upArrow{0, 0x48};

// Comparing bits is stricter than ==, which takes 0.0f and -0.0f as equal.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The characters of a row from a column on, trailing spaces removed.
std::string textFrom(const TestConsole& t, int row, int column) {
  // Columns count from 1 and string positions from 0, so column 20 is position 19.
  std::string text = t.row(row).substr(static_cast<std::size_t>(column - 1));
  // For a text of spaces alone the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased and the result is empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// An entry after a prompt "Value? " at row 5, column 13: the typing starts in column 20.
struct PromptedEntry {
  TestConsole t;
  float value = -99.0f;

  PromptedEntry() {
    t.console.placeCursor(5, 13);
    t.console.writeText("Value? ", false);
  }
  void read() { readNumber(t.console, value); }
  const TextScreen& screen() const { return t.console.screen(); }
};

// An entry whose typing starts at (row, column) with nothing written before it.
struct BareEntry {
  TestConsole t;
  float value = -99.0f;

  BareEntry(int row, int column) { t.console.placeCursor(row, column); }
  void read() { readNumber(t.console, value); }
  const TextScreen& screen() const { return t.console.screen(); }
  char at(int row, int column) const { return static_cast<char>(screen().at(row, column).character); }
};

TEST(ReadNumber, EnterAtOnceGivesZeroAndOneLineBreak) {
  PromptedEntry e;
  e.t.host.type("\r");
  e.read();
  EXPECT_EQ(bits(e.value), bits(0.0f));
  // 12 blanks, 7 prompt characters and 61 blanks make up the 80 columns, so the whole row is
  // checked for stray marks.
  EXPECT_EQ(e.t.row(5), std::string(12, ' ') + "Value? " + std::string(61, ' '));
  EXPECT_EQ(e.screen().cursorRow, 6);
  EXPECT_EQ(e.screen().cursorColumn, 1);
  EXPECT_TRUE(e.t.trimmedRow(6).empty());
}

TEST(ReadNumber, AcceptedTextStaysAndRefusedKeysLeaveNoTrace) {
  struct Case { const char* keys; const char* shown; float value; };
  // A refused key vanishes while the ones after it still count: "12,3" gives 123. A digit after a
  // leading zero is refused, in the exponent too, so "1e05" stops at "1e0", which is 1. Backspace
  // on an empty entry does nothing, so "\b\b5" is 5.
  const Case cases[] = {
      {"12.5\r", "12.5", 12.5f},        {"-3E2\r", "-3E2", -300.0f},
      {"&H1F\r", "&H1F", 31.0f},        {"&O17\r", "&O17", 15.0f},
      {"\"7.5\"\r", "\"7.5\"", 7.5f},   {"12,3\r", "123", 123.0f},
      {"+5\r", "5", 5.0f},              {"1 2\r", "12", 12.0f},
      {"05\r", "0", 0.0f},              {"1e05\r", "1e0", 1.0f},
      {"1e\b\r", "1", 1.0f},            {"\b\b5\r", "5", 5.0f},
      {"12\b\b\b\r", "", 0.0f},
  };
  for (const Case& c : cases) {
    PromptedEntry e;
    e.t.host.type(c.keys);
    e.read();
    EXPECT_EQ(textFrom(e.t, 5, 20), c.shown) << c.keys;
    EXPECT_EQ(bits(e.value), bits(c.value)) << c.keys;
    EXPECT_EQ(e.screen().cursorRow, 6) << c.keys;
    EXPECT_EQ(e.screen().cursorColumn, 1) << c.keys;
  }
}

TEST(ReadNumber, ControlAndExtendedKeysLeaveTheText) {
  struct Case { const char* name; Key key; };
  const Case cases[] = {
      {"Escape", Key{27, 0}},     {"Ctrl+A", Key{1, 0}},     {"Delete", Key{127, 0}},
      {"Up arrow", upArrow},      {"F1", Key{0, 0x3B}},      {"Tab", Key{9, 0}},
      {"Ctrl+Enter", Key{10, 0}}, {"Ctrl+K", Key{11, 0}},    {"Ctrl+L", Key{12, 0}},
      {"byte 28", Key{28, 0}},    {"byte 31", Key{31, 0}},   {"byte 0", Key{0, 0}},
      {"byte 255", Key{255, 0}},  {"Ctrl+G", Key{7, 0}},
  };
  for (const Case& c : cases) {
    PromptedEntry e;
    e.t.host.type("12");
    // Each key is pressed twice between "12" and "3". If it left a character, moved the cursor or
    // ended the entry, the text would not read "123".
    e.t.host.press(c.key);
    e.t.host.press(c.key);
    e.t.host.type("3\r");
    e.read();
    EXPECT_EQ(textFrom(e.t, 5, 20), "123") << c.name;
    EXPECT_EQ(bits(e.value), bits(123.0f)) << c.name;
    EXPECT_EQ(e.screen().cursorRow, 6) << c.name;
    EXPECT_EQ(e.screen().cursorColumn, 1) << c.name;
  }
}

TEST(ReadNumber, TextContinuesOnTheNextRowAfterColumnEighty) {
  BareEntry e(5, 77);
  e.t.host.type("12345");  // the input then ends: the entry stops where it is
  e.read();
  EXPECT_EQ(textFrom(e.t, 5, 77), "1234");
  // Columns 77 to 80 take four digits, and the fifth opens row 6, which leaves the cursor in
  // column 2.
  EXPECT_EQ(e.at(6, 1), '5');
  EXPECT_EQ(e.screen().cursorRow, 6);
  EXPECT_EQ(e.screen().cursorColumn, 2);
  EXPECT_EQ(bits(e.value), bits(12345.0f));
}

TEST(ReadNumber, BackspaceAcrossTheWrapReturnsToColumnEightyOfTheRowAbove) {
  BareEntry e(5, 77);
  e.t.host.type("12345\b");
  e.read();
  EXPECT_EQ(textFrom(e.t, 5, 77), "1234");
  EXPECT_TRUE(e.t.trimmedRow(6).empty());
  EXPECT_EQ(e.screen().cursorRow, 5);
  EXPECT_EQ(e.screen().cursorColumn, 80);
  // A full row leaves the cursor in column 80 with its line break still owed. Taking the 5 back
  // must restore that state as well as the cursor position, or the next digit would overwrite the
  // 4.
  EXPECT_TRUE(e.screen().lineBreakPending);
  EXPECT_EQ(bits(e.value), bits(1234.0f));
}

TEST(ReadNumber, TextEndingInColumnEightyEndsWithOneLineBreak) {
  // Each script reaches Enter with "1234" filling the row and a break owed: directly, after a
  // wrapped digit is taken back, after a refused comma, or after one or two bells. Enter must use
  // up the owed break instead of adding a second, which would put the cursor in row 7.
  for (const char* keys : {"1234\r", "12345\b\r", "1234,\r", "1234\a\r", "1234\a\a\r"}) {
    BareEntry e(5, 77);
    e.t.host.type(keys);
    e.read();
    EXPECT_EQ(textFrom(e.t, 5, 77), "1234") << keys;
    EXPECT_TRUE(e.t.trimmedRow(6).empty()) << keys;
    EXPECT_EQ(e.screen().cursorRow, 6) << keys;
    EXPECT_EQ(e.screen().cursorColumn, 1) << keys;
    EXPECT_FALSE(e.screen().lineBreakPending) << keys;
    EXPECT_EQ(bits(e.value), bits(1234.0f)) << keys;
  }
}

TEST(ReadNumber, BellInColumnEightyKeepsTheOwedBreakForTheNextByte) {
  BareEntry e(5, 77);
  // The bell must not spend the owed break: the 5 still moves to row 6, and Enter then goes on to
  // row 7.
  e.t.host.type("1234\a5\r");
  e.read();
  EXPECT_EQ(textFrom(e.t, 5, 77), "1234");
  EXPECT_EQ(e.t.trimmedRow(6), "5");
  EXPECT_EQ(e.screen().cursorRow, 7);
  EXPECT_EQ(e.screen().cursorColumn, 1);
  EXPECT_EQ(bits(e.value), bits(12345.0f));
  EXPECT_GE(e.t.host.elapsedMs, 250);  // the bell's pause, in the host's time
}

TEST(ReadNumber, ARefusedKeyAtTheRightEdgeIsTakenOffAndTheCursorStaysInColumnEighty) {
  struct Case {
    const char* typed;
    const char* shown;  // columns 77..80 of row 5
    bool breakOwed;
  };
  const Case cases[] = {
      // The text ends in column 79; the comma is echoed in 80, then taken off.
      {"123,", "123 ", false},
      // After it the next byte is written in column 80 itself.
      {"123,4", "1234", true},
      // A key refused after column 80 is taken off the next row.
      {"1234x", "1234", true},
  };
  for (const Case& c : cases) {
    BareEntry e(5, 77);
    e.t.host.type(c.typed);
    e.read();
    EXPECT_EQ(e.t.row(5).substr(76), c.shown) << c.typed;
    EXPECT_TRUE(e.t.trimmedRow(6).empty()) << c.typed;
    EXPECT_EQ(e.screen().cursorRow, 5) << c.typed;
    EXPECT_EQ(e.screen().cursorColumn, 80) << c.typed;
    EXPECT_EQ(e.screen().lineBreakPending, c.breakOwed) << c.typed;
  }
}

TEST(ReadNumber, PromptEndingInColumnEightyOwesItsBreakToTheTypedText) {
  {
    BareEntry e(5, 1);
    // The prompt fills row 5 exactly, so the entry begins with a break already owed. The three
    // blocks have it used by Enter, by a digit, and by a digit that is then taken back.
    e.t.console.writeText(std::string(80, 'P'), false);
    e.t.host.type("\r");
    e.read();
    EXPECT_EQ(e.screen().cursorRow, 6);
    EXPECT_EQ(e.screen().cursorColumn, 1);
  }
  {
    BareEntry e(5, 1);
    e.t.console.writeText(std::string(80, 'P'), false);
    e.t.host.type("7\r");
    e.read();
    EXPECT_EQ(e.t.trimmedRow(6), "7");
    EXPECT_EQ(e.screen().cursorRow, 7);
  }
  {
    BareEntry e(5, 1);
    e.t.console.writeText(std::string(80, 'P'), false);
    e.t.host.type("7\b");
    e.read();
    EXPECT_EQ(e.t.trimmedRow(5), std::string(80, 'P'));
    EXPECT_TRUE(e.t.trimmedRow(6).empty());
    EXPECT_EQ(e.screen().cursorRow, 5);
    EXPECT_EQ(e.screen().cursorColumn, 80);
    EXPECT_TRUE(e.screen().lineBreakPending);
  }
}

TEST(ReadNumber, RedrawAfterAScrollPutsTheScreenBackAsTheEntryFoundIt) {
  // Typing past column 80 of row 24 scrolls rows 1..24; taking the byte back
  // redraws from the screen as it was, so the scrolled-off row returns.
  const auto setUp = [](BareEntry& e) {
    // Placing the cursor in row 24 comes last, since each write moves it. Row 25 lies outside the
    // scrolled rows, so BOTTOM must survive both blocks.
    e.t.console.placeCursor(1, 1);
    e.t.console.writeText("TOP", false);
    e.t.console.placeCursor(25, 1);
    e.t.console.writeText("BOTTOM", false);
    e.t.console.placeCursor(24, 79);
  };
  {
    BareEntry e(1, 1);
    setUp(e);
    // The 1 and 2 fill columns 79 and 80 of row 24. The 3 needs a new row, so the screen scrolls:
    // TOP is lost, "12" moves up to row 23 and the 3 lands in row 24.
    e.t.host.type("123");
    e.read();
    EXPECT_TRUE(e.t.trimmedRow(1).empty());
    EXPECT_EQ(textFrom(e.t, 23, 79), "12");
    EXPECT_EQ(e.t.trimmedRow(24), "3");
    EXPECT_EQ(e.t.trimmedRow(25), "BOTTOM");
  }
  {
    BareEntry e(1, 1);
    setUp(e);
    e.t.host.type("123\b");
    e.read();
    EXPECT_EQ(e.t.trimmedRow(1), "TOP");
    EXPECT_EQ(textFrom(e.t, 24, 79), "12");
    EXPECT_TRUE(e.t.trimmedRow(23).empty());
    EXPECT_EQ(e.t.trimmedRow(25), "BOTTOM");
    EXPECT_EQ(e.screen().cursorRow, 24);
    EXPECT_EQ(e.screen().cursorColumn, 80);
    EXPECT_TRUE(e.screen().lineBreakPending);
  }
}

TEST(ReadNumber, MoreThanFifteenKeysTypedAheadAreTakenInOrder) {
  PromptedEntry e;
  // Twenty digits, Enter, "42" and Enter make 24 keys, more than the queue holds. The rest can
  // only arrive while the entry is reading.
  e.t.host.type("12345678901234567890\r42\r");
  e.t.host.feedKeys();  // typed before the entry began: the queue is full
  ASSERT_TRUE(e.t.console.keys().full());
  e.read();
  EXPECT_EQ(textFrom(e.t, 5, 20), "12345678901234567890");
  // A float cannot hold all twenty digits, so the stored value is the nearest one, the same as the
  // literal's.
  EXPECT_EQ(bits(e.value), bits(12345678901234567890.0f));
  float second = -1;
  readNumber(e.t.console, second);  // the keys after Enter are the next entry's
  EXPECT_EQ(e.t.trimmedRow(6), "42");
  EXPECT_EQ(bits(second), bits(42.0f));
}

TEST(ReadNumber, MoreThan255KeysLeaveTheLongestAcceptedNumber) {
  // A whole number of 39 digits is the largest a single holds; every later
  // digit is refused, so 300 typed bytes leave 39 on the screen.
  BareEntry e(5, 1);
  // 1 and 38 zeros is 1e38, below the largest float of about 3.4e38. One more zero would make
  // 1e39, so that zero and all later ones are refused, and Enter still ends the entry.
  e.t.host.type("1" + std::string(299, '0') + "\r");
  e.read();
  EXPECT_EQ(e.t.trimmedRow(5), "1" + std::string(38, '0'));
  EXPECT_EQ(bits(e.value), bits(1e38f));
  EXPECT_EQ(e.screen().cursorRow, 6);
  EXPECT_EQ(e.screen().cursorColumn, 1);
}

TEST(ReadNumber, TargetFollowsEveryCheck) {
  // A stop ends the entry where it is: the target then holds the last check.
  struct Case { const char* keys; float value; };
  // No script has an Enter, so the entry stops when the keys run out. A refused comma leaves 12 in
  // place, the unfinished "1e" counts as 1, and an emptied or untouched entry gives 0 instead of
  // the initial -99.
  for (const Case c : {Case{"12", 12.0f}, Case{"12,", 12.0f}, Case{"1e", 1.0f},
                       Case{"7\b", 0.0f}, Case{"", 0.0f}}) {
    PromptedEntry e;
    e.t.host.type(c.keys);
    e.read();
    EXPECT_EQ(bits(e.value), bits(c.value)) << c.keys;
  }
}

TEST(ReadNumber, StopEndsTheEntryAtOnceWithoutALineBreak) {
  PromptedEntry e;
  e.t.host.type("12");
  // The host asks for a stop once its script is used up, as the check below shows. The cursor
  // stays right behind the two digits, in column 22, because only Enter writes a line break.
  e.read();
  EXPECT_TRUE(e.t.console.stopRequested());
  EXPECT_EQ(textFrom(e.t, 5, 20), "12");
  EXPECT_EQ(e.screen().cursorRow, 5);
  EXPECT_EQ(e.screen().cursorColumn, 22);

  PromptedEntry stopped;
  stopped.t.host.type("34\r");
  // The stop outranks keys that are ready: neither digit is echoed, yet the target is still set to
  // 0.
  stopped.t.console.requestStop();  // the window closed before any key was taken
  stopped.read();
  EXPECT_EQ(bits(stopped.value), bits(0.0f));
  EXPECT_EQ(textFrom(stopped.t, 5, 20), "");
  EXPECT_EQ(stopped.screen().cursorColumn, 20);
}

TEST(ReadNumber, CursorShowsWhileWaitingAndIsRestoredAfter) {
  for (const bool visibleBefore : {false, true}) {
    PromptedEntry waiting;
    waiting.t.console.setCursorVisible(visibleBefore);
    // An entry cut off while waiting leaves the cursor shown even if it was hidden before; only
    // the one that ends with Enter, below, puts the earlier setting back.
    waiting.t.host.type("1");  // stops while waiting for the next key
    waiting.read();
    EXPECT_TRUE(waiting.screen().cursorVisible);

    PromptedEntry done;
    done.t.console.setCursorVisible(visibleBefore);
    done.t.host.type("1\r");
    done.read();
    EXPECT_EQ(done.screen().cursorVisible, visibleBefore);
  }
}

TEST(ReadNumber, ScreenCopyThatCannotBeMadeIsACriticalFault) {
  struct Case { int allocationsBefore; const char* caption; };
  // The entry makes two nothrow allocations, and the caption tells which one failed: 0 fails the
  // first and gives #16, while 1 lets the first through, fails the second and gives #17.
  for (const Case c : {Case{0, "Critical Error #16"}, Case{1, "Critical Error #17"}}) {
    PromptedEntry e;
    e.t.host.type("5\r");
    const TextScreen before = e.screen();
    // Armed last, so that setting up the console and keys cannot use up the count.
    nothrowAllocationsBeforeFailure = c.allocationsBefore;
    try {
      e.read();
      // ADD_FAILURE lets the test run on, whereas FAIL would return at once and leave the counter
      // armed for later tests.
      ADD_FAILURE() << c.caption << ": the entry went on";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.exitStatus, criticalFaultExitStatus);
    }
    // Needed when the entry made too few allocations to reach the failure, since the counter
    // disarms itself only when it fires.
    nothrowAllocationsBeforeFailure = -1;
    ASSERT_EQ(e.t.host.boxes.size(), 1u) << c.caption;
    EXPECT_EQ(e.t.host.boxes[0].caption, c.caption);
    EXPECT_EQ(e.t.host.boxes[0].message, "Out of memory");
    EXPECT_FALSE(e.t.host.boxes[0].yesNo);
    // The fault comes before anything is echoed: the waiting 5 never reaches the screen, and the
    // cursor is not left showing.
    EXPECT_EQ(e.screen().cells, before.cells);
    EXPECT_FALSE(e.screen().cursorVisible);
  }
}

}  // namespace
}  // namespace fragtraj

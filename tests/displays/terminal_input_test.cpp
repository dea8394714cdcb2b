// The terminal key reader: UTF-8 to code page 437, what has no byte passed
// over, broken characters dropped, Ctrl+C a stop, the terminal's own codes.
#include "displays/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fragtraj {
namespace {

TerminalInput read(const std::string& bytes, bool flushAtEnd = true) {
  TerminalKeyReader reader;
  TerminalInput input;
  for (char c : bytes) reader.feed(static_cast<std::uint8_t>(c), input);
  if (flushAtEnd) reader.flush(input);
  return input;
}

Key ch(unsigned c) { return Key{static_cast<std::uint8_t>(c), 0}; }
Key ext(std::uint8_t scanCode) { return Key{0, scanCode}; }

TEST(TerminalInput, Utf8CharactersBecomeTheirCodePage437Bytes) {
  struct Case { const char* bytes; std::vector<Key> keys; };
  for (const Case& c : {Case{"a1.", {ch('a'), ch('1'), ch('.')}},
                        Case{"\xC3\xA9", {ch(0x82)}},          // é
                        Case{"\xC3\xBC", {ch(0x81)}},          // ü
                        Case{"\xC3\x9F", {ch(0xE1)}},          // ß
                        Case{"\xE2\x96\x91", {ch(0xB0)}},      // light shade
                        Case{"\xE2\x95\x94", {ch(0xC9)}},      // double top-left corner
                        Case{"\xC2\xB0", {ch(0xF8)}},          // degree sign
                        Case{"\xE2\x82\xAC", {}},              // euro: no byte for it
                        Case{"\xF0\x9F\x98\x80x", {ch('x')}},  // an emoji: passed over
                        Case{"\xE2\x98\xBA", {}}}) {           // the smiley glyph is no typed character
    EXPECT_EQ(read(c.bytes).keys, c.keys) << c.bytes;
  }
}

TEST(TerminalInput, BrokenUtf8IsDroppedAndWhatFollowsIsRead) {
  struct Case { const char* bytes; std::vector<Key> keys; };
  for (const Case& c : {Case{"\xA9z", {ch('z')}},                // stray continuation byte
                        Case{"\xC3z", {ch('z')}},                // cut character
                        Case{"\xC3\xC3\xA9", {ch(0x82)}},        // a new lead byte starts afresh
                        Case{"\xC0\xAF", {}},                    // overlong '/'
                        Case{"\xE0\x80\xB1", {}},                // overlong '1'
                        Case{"\xED\xA0\x80", {}},                // a surrogate
                        Case{"\xF8\x88\x80\x80\x80", {}},        // no such lead byte
                        Case{"\xFF\xFE" "5", {ch('5')}}}) {
    EXPECT_EQ(read(c.bytes).keys, c.keys) << c.bytes;
  }
  EXPECT_EQ(read("\xC3", false).keys, std::vector<Key>{});
}

TEST(TerminalInput, CtrlCAsksForAStopAndCtrlZForJobControlAndNeitherIsAKey) {
  const TerminalInput input = read("1\x03" "2");
  EXPECT_TRUE(input.stopRequested);
  EXPECT_FALSE(input.suspendRequested);
  EXPECT_EQ(input.keys, (std::vector<Key>{ch('1'), ch('2')}));
  const TerminalInput suspended = read("1\x1a" "2");
  EXPECT_TRUE(suspended.suspendRequested);
  EXPECT_FALSE(suspended.stopRequested);
  EXPECT_EQ(suspended.keys, (std::vector<Key>{ch('1'), ch('2')}));
  EXPECT_FALSE(read("12").stopRequested);
}

TEST(TerminalInput, TheTerminalsOwnCodesForEditingKeys) {
  struct Case { const char* bytes; std::vector<Key> keys; };
  for (const Case& c : {Case{"\x7f", {ch(8)}},         // Backspace as most terminals send it
                        Case{"\x08", {ch(8)}},         // and as some do
                        Case{"\r", {ch(13)}},          // Enter
                        Case{"\n", {ch(10)}},          // Ctrl+J: the Ctrl+Enter code
                        Case{"\r\n", {ch(13), ch(10)}},
                        Case{"\t", {ch(9)}},
                        Case{"\x01", {ch(1)}},         // Ctrl+A
                        Case{"\x1b[3~", {Key{127, 0x53}}},
                        Case{"\x1b[A", {ext(scan::up)}}}) {
    EXPECT_EQ(read(c.bytes).keys, c.keys) << c.bytes;
  }
  TerminalKeyReader reader;
  TerminalInput input;
  reader.feed(0, input);  // Ctrl+Space: a key without a character, as on a PC
  EXPECT_EQ(input.keys, std::vector<Key>{ext(3)});
}

TEST(TerminalInput, ALoneEscapeWaitsForTheFlush) {
  TerminalKeyReader reader;
  TerminalInput input;
  reader.feed(27, input);
  EXPECT_TRUE(reader.waiting());
  EXPECT_TRUE(input.keys.empty());
  reader.flush(input);
  EXPECT_FALSE(reader.waiting());
  EXPECT_EQ(input.keys, std::vector<Key>{ch(27)});
}

TEST(TerminalInput, ASequenceCutShortIsOneKeyAndWhatCutItStands) {
  EXPECT_EQ(read("\x1b[").keys, std::vector<Key>{ext(scan::unknown)});
  EXPECT_EQ(read("\x1b\xC3\xA9").keys, (std::vector<Key>{ch(27), ch(0x82)}));  // Alt+é
  const TerminalInput cut = read("\x1b[1\x03");
  EXPECT_EQ(cut.keys, std::vector<Key>{ext(scan::unknown)});
  EXPECT_TRUE(cut.stopRequested);
  EXPECT_EQ(read("\x1b[\n").keys, (std::vector<Key>{ext(scan::unknown), ch(10)}));
}

TEST(TerminalInput, ALongPasteIsEveryKeyInOrder) {
  std::string paste;
  std::vector<Key> expected;
  for (int i = 0; i < 600; ++i) {
    paste += static_cast<char>('0' + i % 10);
    expected.push_back(ch('0' + i % 10));
  }
  EXPECT_EQ(read(paste).keys, expected);
}

}  // namespace
}  // namespace fragtraj

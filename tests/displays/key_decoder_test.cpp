// The shared decoder: line ends, escape sequences, a lone Escape, broken sequences.
#include "displays/common/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fragtraj {
namespace {

// Feeds byte strings to a fresh decoder and compares the complete list of keys that comes out.
// Each byte may finish no key, one or several, so the helper takes as many as the result counts,
// in order. The single flush at the end turns a waiting Escape or an unfinished sequence into
// keys, as if no more input were coming. The optional flag chooses how byte 127 is read.
std::vector<Key> decode(const std::string& bytes, bool byte127IsBackspace = false) {
  KeyDecoder decoder(byte127IsBackspace);
  std::vector<Key> keys;
  auto take = [&](const DecodedKeys& out) {
    for (int i = 0; i < out.count; ++i) keys.push_back(out.keys[i]);
  };
  for (char c : bytes) take(decoder.feed(static_cast<std::uint8_t>(c)));
  take(decoder.flush());
  return keys;
}

Key ch(char c) { return Key{static_cast<std::uint8_t>(c), 0}; }
Key ext(std::uint8_t scanCode) { return Key{0, scanCode}; }

TEST(KeyDecoder, EveryLineEndIsOneEnter) {
  struct Case { const char* bytes; std::vector<Key> keys; };
  const Key enter = ch('\r');
  // A line feed is swallowed only straight after a carriage return. So "\r\r\n" gives two Enters,
  // the second from the pair, and "\n\r" also gives two because the order is reversed.
  for (const Case& c : {Case{"1\n2", {ch('1'), enter, ch('2')}},
                        Case{"1\r2", {ch('1'), enter, ch('2')}},
                        Case{"1\r\n2", {ch('1'), enter, ch('2')}},
                        Case{"\n\n", {enter, enter}},
                        Case{"\r\r\n", {enter, enter}},
                        Case{"\n\r", {enter, enter}}}) {
    EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes;
  }
}

TEST(KeyDecoder, SequencesBecomeExtendedKeysWithPcScanCodes) {
  struct Case { const char* bytes; Key key; };
  // A modifier parameter, as in "1;5C", does not change the key, and a well-formed sequence with
  // an unlisted number still gives one key, the unknown one. Delete alone carries a character,
  // 127, beside its scan code.
  for (const Case& c : {Case{"\x1b[A", ext(scan::up)}, Case{"\x1b[B", ext(scan::down)},
                        Case{"\x1b[C", ext(scan::right)}, Case{"\x1b[D", ext(scan::left)},
                        Case{"\x1bOA", ext(scan::up)}, Case{"\x1b[H", ext(scan::home)},
                        Case{"\x1b[F", ext(scan::end)}, Case{"\x1b[1~", ext(scan::home)},
                        Case{"\x1b[4~", ext(scan::end)}, Case{"\x1b[2~", ext(scan::insert)},
                        Case{"\x1b[5~", ext(scan::pageUp)}, Case{"\x1b[6~", ext(scan::pageDown)},
                        Case{"\x1bOP", ext(0x3B)}, Case{"\x1bOS", ext(0x3E)},
                        Case{"\x1b[15~", ext(0x3F)}, Case{"\x1b[21~", ext(0x44)},
                        Case{"\x1b[23~", ext(0x85)}, Case{"\x1b[24~", ext(0x86)},
                        Case{"\x1b[1;5C", ext(scan::right)}, Case{"\x1b[99~", ext(scan::unknown)},
                        Case{"\x1b[3~", Key{127, scan::del}}}) {
    // Adding 1 skips the raw Escape byte, which would otherwise disturb the terminal that prints a
    // failure.
    EXPECT_EQ(decode(c.bytes), std::vector<Key>{c.key}) << c.bytes + 1;
  }
}

TEST(KeyDecoder, EscapeFollowedByAnythingElseIsEscapeAndThatKey) {
  EXPECT_EQ(decode("\x1bx"), (std::vector<Key>{ch(27), ch('x')}));
  EXPECT_EQ(decode("\x1b"), std::vector<Key>{ch(27)});
  // The second Escape settles the first as a key of its own and still opens the arrow sequence.
  EXPECT_EQ(decode("\x1b\x1b[A"), (std::vector<Key>{ch(27), ext(scan::up)}));
  EXPECT_EQ(decode("\x1b\n"), (std::vector<Key>{ch(27), ch('\r')}));
}

TEST(KeyDecoder, BrokenOrUnfinishedSequenceIsOneExtendedKey) {
  // The byte that breaks a sequence is not lost: it follows the unknown key as a key of its own.
  EXPECT_EQ(decode("\x1b[1\x01"), (std::vector<Key>{ext(scan::unknown), ch(1)}));
  EXPECT_EQ(decode("\x1b["), std::vector<Key>{ext(scan::unknown)});
  // However long the parameter grows, its digits must not spill out as typed keys.
  EXPECT_EQ(decode(std::string("\x1b[") + std::string(5000, '1') + "~"),
            std::vector<Key>{ext(scan::unknown)});
}

TEST(KeyDecoder, ByteOneTwentySevenDependsOnTheSource) {
  EXPECT_EQ(decode("\x7f"), std::vector<Key>{ch(127)});
  EXPECT_EQ(decode("\x7f", true), std::vector<Key>{ch(8)});
  EXPECT_EQ(decode("\x08", true), std::vector<Key>{ch(8)});
}

TEST(KeyDecoder, OtherBytesAreKeysOfTheirOwnCode) {
  EXPECT_EQ(decode("a\t\x01\xe9"), (std::vector<Key>{ch('a'), ch('\t'), ch(1), Key{0xe9, 0}}));
}

}  // namespace
}  // namespace fragtraj

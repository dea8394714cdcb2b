// Texts from outside shown on a terminal: nothing in them may act as a control.
#include <gtest/gtest.h>

#include "records/command_errors.h"

namespace fragtraj {
namespace {

// Runs terminalText over a table of byte strings and compares each result with the exact text
// expected. Well-formed UTF-8 passes unchanged, while control characters, the backslash and bytes
// that form no valid character come out as \x and two uppercase hex digits per byte.
TEST(TerminalText, KeepsUtf8CharactersAndEscapesEveryControlAndStrayByte) {
  const struct {
    // Views carry a length, so the last case can hold a NUL in its middle.
    std::string_view given, shown;
  } cases[] = {
      {"people", "people"},
      {"Fu\xc3\x9fg\xc3\xa4nger \xe2\x89\xa5 79 J, \xf0\x9f\x9a\xa7", "Fu\xc3\x9fg\xc3\xa4nger \xe2\x89\xa5 79 J, \xf0\x9f\x9a\xa7"},
      {"a\x1b[31mb\r\n\x7f", "a\\x1B[31mb\\x0D\\x0A\\x7F"},
      {"back\\slash", "back\\x5Cslash"},
      {"csi \xc2\x9b" "31m, nel \xc2\x85", "csi \\xC2\\x9B31m, nel \\xC2\\x85"},  // C1 controls in UTF-8
      {"nbsp \xc2\xa0.", "nbsp \xc2\xa0."},
      {"cut \xe2\x89", "cut \\xE2\\x89"},
      {"lone \x80 and \xff", "lone \\x80 and \\xFF"},
      {"overlong \xc0\xaf \xe0\x80\xaf", "overlong \\xC0\\xAF \\xE0\\x80\\xAF"},
      {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
      {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xF4\\x90\\x80\\x80"},
      {std::string_view("nul \0.", 6), "nul \\x00."},
  };
  for (const auto& c : cases) EXPECT_EQ(terminalText(c.given), c.shown) << printableText(c.given);
}

}  // namespace
}  // namespace fragtraj

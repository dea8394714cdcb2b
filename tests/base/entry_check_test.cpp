// The typed-number check: splitting, the based and decimal forms, range and
// precision boundaries, the stored value, and texts built up keystroke by keystroke.
#include "base/entry_check.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace fragtraj {
namespace {

struct Case {
  std::string text;
  bool accepted;
  float value;  // compared by bits; 0 for refused texts
};

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

void expectChecks(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const EntryCheck check = checkEntry(c.text);
    EXPECT_EQ(check.accepted, c.accepted) << c.text;
    EXPECT_EQ(bits(check.value), bits(c.value)) << c.text << " gave " << check.value;
  }
}

Case accepts(std::string text, float value) { return {std::move(text), true, value}; }
Case refuses(std::string text) { return {std::move(text), false, 0.0f}; }

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

const float denormMin = std::numeric_limits<float>::denorm_min();
const float infinity = std::numeric_limits<float>::infinity();

TEST(CheckEntry, EveryFormOfNumberGivesItsValue) {
  expectChecks({accepts("", 0.0f),        accepts("12.5", 12.5f),     accepts("-3E2", -300.0f),
                accepts("&H1F", 31.0f),   accepts("&O17", 15.0f),     accepts("\"7.5\"", 7.5f),
                accepts("123", 123.0f),   accepts("5", 5.0f),         accepts("0", 0.0f),
                accepts("1e0", 1.0f),     accepts("0.5E3", 500.0f),   accepts("10.0E3", 10000.0f),
                accepts("1E+5", 1e5f),    accepts("2.5e-3", 2.5e-3f), accepts("-.25", -0.25f)});
}

TEST(CheckEntry, TextsThatCannotBecomeANumberAreRefused) {
  for (const char* text :
       {"1,2",   ",",    "+5",    "1 2",   " 1",    "05",    "00",    "01",   "0E1",   "-05",
        "E5",    "-E5",  "e",     "1e05",  "-+1",   "1E-05", "1E00",  "1.E5", "0.0E5", ".E5",
        "-.E5",  "1D5",  "1d5",   "--1",   "1.2.3", "1-",    "1E+-5", "1E5.0", "1E5E", "inf",
        "nan",   "0x1F", "1f"}) {
    const EntryCheck check = checkEntry(text);
    EXPECT_FALSE(check.accepted) << text;
    EXPECT_EQ(bits(check.value), 0u) << text;
  }
}

TEST(CheckEntry, ValueIsTheLeadingPartThatReadsAsANumber) {
  expectChecks({accepts("1E", 1.0f), accepts("1E-", 1.0f), accepts("1e+", 1.0f),
                accepts("1.", 1.0f), accepts(".", 0.0f),   accepts("-.", 0.0f),
                accepts("-", 0.0f),  accepts(".5", 0.5f),  accepts("0.", 0.0f),
                accepts(".0", 0.0f), accepts("0.000", 0.0f),
                // A minus before a zero digit is the negative zero; a minus alone is no digit.
                accepts("-0", -0.0f), accepts("-0.0", -0.0f), accepts("-.0", -0.0f)});
}

TEST(CheckEntry, ValueIsRoundedOnceToTheNearestSingle) {
  expectChecks({
      accepts("16777217", 16777216.0f),  // a tie: to the even neighbour
      accepts("16777219", 16777220.0f),
      // 2^60 + 2^36 + 1 lies just above a tie of singles; through a double it
      // would first become the tie and then round down to 2^60.
      accepts("1152921573326323713", std::bit_cast<float>(0x5D800001u)),
      accepts("1152921573326323712", std::bit_cast<float>(0x5D800000u)),
      accepts("1.5E-45", denormMin), accepts("-1E-45", -denormMin),
      // The range check lets these through by their first seven digits; the
      // conversion overflows to an infinity, from the tie of the largest single up.
      accepts("340282356779733661637539395458142568447", std::numeric_limits<float>::max()),
      accepts("340282356779733661637539395458142568448", infinity),
      accepts("3.4028239E38", infinity), accepts("-3.4028239E38", -infinity)});
}

TEST(CheckEntry, PrecisionLimitsNumbersWithAFraction) {
  expectChecks({accepts("1234567.8", 1234567.8f),       refuses("1234567.89"),
                accepts("123456789.0", 123456789.0f),   refuses("123456789.00"),
                accepts("12345678.0", 12345678.0f),     refuses("12345678.5"),
                accepts(".12345678", .12345678f),       refuses(".123456789"),
                accepts("0.00012345678", 0.00012345678f), refuses("0.000123456789"),
                accepts("123456789012", 123456789012.0f)});  // a whole number has no limit
}

TEST(CheckEntry, LargestMagnitudeComparedDigitByDigit) {
  const std::string zeros32 = repeat('0', 32);
  expectChecks({accepts("3.402823E38", 3.402823E38f), refuses("3.402824E38"),
                refuses("3.402823E39"), accepts("3402822999E29", 3402822999E29f),
                accepts("34E37", 34E37f), refuses("35E37"), refuses("4E38"), accepts("3E38", 3E38f),
                accepts("3402823" + zeros32, 3402823E32f), refuses("3402824" + zeros32),
                refuses("1" + repeat('0', 39)),        accepts("1" + repeat('0', 38), 1E38f),
                refuses("1E99999999999999999999"), refuses("-3.402824E38")});
}

TEST(CheckEntry, SmallestMagnitudeComparedDigitByDigit) {
  expectChecks({accepts("1E-45", denormMin), accepts("1.5E-45", denormMin), refuses("1.3E-45"),
                refuses("1E-46"), accepts("1.401298E-45", denormMin), refuses("1.401297E-45"),
                accepts("1.401299E-45", denormMin), accepts("0.1E-44", denormMin),
                refuses("0.13E-44"), accepts("0.09E-43", 9E-45f), refuses("1.4012979E-45"),
                // A lone zero fraction adds no digit to compare; two zeros do.
                accepts("1.0E-45", denormMin), refuses("1.00E-45"),
                refuses("1E-99999999999999999999")});
}

TEST(CheckEntry, AtMostFortyThreeZerosAfterThePoint) {
  expectChecks({accepts("." + repeat('0', 43) + "1", 1E-44f), refuses("." + repeat('0', 44) + "1"),
                accepts("0." + repeat('0', 43), 0.0f),      refuses("0." + repeat('0', 44)),
                accepts("." + repeat('0', 43) + "1E-1", denormMin)});
}

TEST(CheckEntry, NegativeExponentBringsALongWholeNumberIntoRange) {
  // Not reachable by typing, since the digits alone are refused first, but a number.
  expectChecks({accepts("1" + repeat('0', 40) + "E-5", 1E35f), refuses("1" + repeat('0', 40))});
}

TEST(CheckEntry, BasedFormsSpellAnUnsignedSixtyFourBitNumber) {
  const float two64 = 18446744073709551616.0f;
  const float two63 = 9223372036854775808.0f;
  expectChecks({
      accepts("&", 0.0f), accepts("&H", 0.0f), accepts("&h", 0.0f), accepts("&O", 0.0f),
      accepts("&h1f", 31.0f), accepts("&HfF", 255.0f), accepts("&o17", 15.0f),
      refuses("&X"), refuses("&17"), refuses("&HG"), refuses("&H-1"), refuses("&H 1"),
      refuses("&O8"), refuses("&O9"), refuses("&&"),
      // &H: 16 digits fit, 17 do not, whatever their value.
      accepts("&H" + repeat('F', 16), two64), refuses("&H" + repeat('F', 17)),
      accepts("&H" + repeat('0', 15) + "1", 1.0f), refuses("&H" + repeat('0', 16) + "1"),
      // &O: 22 digits fit only with a leading 0 or 1; 23 never do.
      accepts("&O1" + repeat('7', 21), two64), accepts("&O0" + repeat('7', 21), two63),
      refuses("&O2" + repeat('0', 21)), refuses("&O7" + repeat('7', 21)),
      accepts("&O" + repeat('7', 21), two63), refuses("&O" + repeat('0', 23)),
      // Rounded to the nearest single, ties to even.
      accepts("&H1000001", 16777216.0f), accepts("&H1000003", 16777220.0f),
      accepts("&H8000008000000000", two63),
      accepts("&H8000008000000001", std::bit_cast<float>(0x5F000001u))});
}

TEST(CheckEntry, QuotesEncloseTheValueAndCommasRefuse) {
  expectChecks({accepts("\"7.5\"", 7.5f), accepts("\"7.5", 7.5f), accepts("\"", 0.0f),
                accepts("\"\"", 0.0f), accepts("\"&H1F\"", 31.0f), accepts("\"-\"", 0.0f),
                refuses("\"7.5\"x"), refuses("\"7.5\"\""), refuses("\"\" "), refuses("7.5\""),
                refuses("7\"5"), refuses("\"1,2\""), refuses("\"1,2"), refuses("\",\""),
                refuses("1,"), refuses(",1"),
                // The length limit of a based form counts the value, not its quotes.
                accepts("\"&H" + repeat('F', 16) + "\"", 18446744073709551616.0f)});
}

// Types the keys one by one, dropping each key whose text is refused, as the
// line input does.
std::string typeKeys(const std::string& keys) {
  std::string text;
  for (const char key : keys) {
    text += key;
    if (!checkEntry(text).accepted) text.pop_back();
  }
  return text;
}

TEST(TypingANumber, RefusedKeystrokesLeaveTheTextBeforeThem) {
  struct Typed { std::string keys; std::string left; float value; };
  for (const Typed& t : {Typed{"12,3", "123", 123.0f}, Typed{"+5", "5", 5.0f},
                         Typed{"1 2", "12", 12.0f}, Typed{"05", "0", 0.0f},
                         Typed{"1e05", "1e0", 1.0f}, Typed{"1234567.89", "1234567.8", 1234567.8f},
                         Typed{"123456789.00", "123456789.0", 123456789.0f},
                         Typed{"3.402824E38", "3.402824E3", 3402.824f},
                         Typed{"3.402823E39", "3.402823E3", 3402.823f},
                         Typed{"1.3E-45", "1.3E-4", 1.3E-4f}, Typed{"1E-46", "1E-4", 1E-4f},
                         Typed{"-E5", "-5", -5.0f}, Typed{"1.E5", "1.5", 1.5f},
                         Typed{"\"7.5\"9", "\"7.5\"", 7.5f}, Typed{"&H1G2", "&H12", 18.0f}}) {
    const std::string left = typeKeys(t.keys);
    EXPECT_EQ(left, t.left) << t.keys;
    EXPECT_EQ(bits(checkEntry(left).value), bits(t.value)) << t.keys;
  }
}

TEST(TypingANumber, EveryPrefixOfAnAcceptedNumberIsAccepted) {
  const std::vector<std::string> numbers = {
      "12.5",    "-3E2",   "&H1F",       "&O17",           "\"7.5\"",
      "1e0",     "0.5E3",  "10.0E3",     "-0.001e+12",     "1234567.8",
      "1E-45",   "1.5E-45", "3.402823E38", "123456789.0",  "3402823" + repeat('0', 32),
      "." + repeat('0', 43) + "1", "&H" + repeat('F', 16), "&O1" + repeat('7', 21)};
  for (const std::string& text : numbers) {
    for (std::size_t n = 0; n <= text.size(); ++n) {
      EXPECT_TRUE(checkEntry(text.substr(0, n)).accepted) << text.substr(0, n);
    }
  }
}

}  // namespace
}  // namespace fragtraj

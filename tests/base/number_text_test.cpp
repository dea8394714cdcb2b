// Number texts: numbers that read back, entries the form's checker reads
// back, non-finite JSON numbers and CSV quoting.
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/entry_check.h"

namespace fragtraj {
namespace {

TEST(RecordNumbers, ShortestTextThatReadsBack) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* text;
  } singles[] = {
      {625.27f, "625.27"},      {0.01f, "0.01"},   {18.175255f, "18.175255"},
      {-0.0f, "-0"},            {1e-45f, "1e-45"}, {3.4028235e38f, "3.4028235e+38"},
      {inf, "inf"},             {-inf, "-inf"},    {-std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const auto& single : singles) EXPECT_EQ(shortestText(single.value), single.text) << single.text;
  EXPECT_EQ(shortestText(0.07), "0.07");  // the double, not its 16-digit report text
  EXPECT_EQ(shortestText(55.313), "55.313");
  // Every single reads back bit for bit from its text.
  for (const float value : {0.1f, 1.0f / 3, 7.0e-39f, 123456.7f}) {
    const std::string text = shortestText(value);
    float back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << text;
  }
}

TEST(RecordEntryText, ReadsBackThroughTheFormsCheckerBitForBit) {
  const float values[] = {0.0f, -0.0f, 1.0f, 760.0f, 0.5f, 1.23456789f, 10.0000105f, 123456.789f, 1e-5f,
                          3.4028235e38f, -1.17549435e-38f, 1.4e-45f, 0.00123456789f,
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (const float value : values) {
    const std::string text = entryText(value);
    const EntryCheck check = checkEntry(text);
    EXPECT_TRUE(check.accepted) << text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(check.value), std::bit_cast<std::uint32_t>(value)) << text;
  }
  EXPECT_EQ(entryText(760.0f), "760");
  EXPECT_EQ(entryText(2.4768211e-05f), "2.4768211E-5");
  EXPECT_EQ(entryText(10.0000105f), "100000105E-7");  // nine digits: too many with a fraction
}

TEST(RecordNumbers, NonFiniteAreStringsInJson) {
  std::string out;
  appendJsonNumber(out, std::numeric_limits<float>::infinity());
  out += ',';
  appendJsonNumber(out, -std::numeric_limits<double>::infinity());
  out += ',';
  appendJsonNumber(out, std::numeric_limits<float>::quiet_NaN());
  out += ',';
  appendJsonNumber(out, 1.5f);
  EXPECT_EQ(out, "\"inf\",\"-inf\",\"nan\",1.5");
}

// The gap between the thousands is U+202F, a narrow no-break space.
#define GAP "\u202F"

TEST(GroupedText, WholeOrToATenthWithTheThousandsApart) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {340, "340"},          {999, "999"},
      {1000, "1" GAP "000"}, {1364.3, "1" GAP "364.3"},
      {1364.25, "1" GAP "364.2"},   // an exact half rounds to even
      {999.96, "1" GAP "000.0"},    // the carry makes a fourth digit: grouped after rounding
      {0.04, "0.0"},         {-1234.5, "-1" GAP "234.5"},
      {1e6, "1" GAP "000" GAP "000"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(groupedText(c.value), c.text) << c.value;
}

#undef GAP

TEST(RecordCsv, FieldsQuotedOnlyWhenNeeded) {
  const struct {
    const char* text;
    const char* field;
  } fields[] = {
      {"plain", "plain"},        {"", ""},
      {"a,b", "\"a,b\""},        {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""},
      {" 30", "\" 30\""},        {"in side", "in side"},
  };
  for (const auto& field : fields) {
    std::string out;
    appendCsvField(out, field.text);
    EXPECT_EQ(out, field.field) << field.text;
  }
}

}  // namespace
}  // namespace fragtraj

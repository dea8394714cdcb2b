// The FROM:TO range of departure angles as the command line reads it.
#include "commands/range_texts.h"

#include <gtest/gtest.h>

namespace fragtraj {
namespace {

TEST(ParseAngleRange, FromToInDegrees) {
  struct Case {
    const char* text;
    bool ok;
    float from, to;
  };
  // The limits show in the pairs: -180:180 spans 360 degrees and passes, -1:360 spans 361 and is
  // refused. Each accepted bound, 10.5 included, has an exact binary value, so the float
  // comparisons below can be exact.
  const Case cases[] = {
      {"0:90", true, 0, 90},   {"10.5:30", true, 10.5f, 30}, {"-5:5", true, -5, 5},
      {"30:10", false, 0, 0},  {"0:", false, 0, 0},          {"0-90", false, 0, 0},
      {"a:b", false, 0, 0},    {"0:90:1", false, 0, 0},      {"0:inf", false, 0, 0},
      {"-180:180", true, -180, 180}, {"-1:360", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto parsed = parseAngleRange(c.text, error);
    EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->from, c.from);
      EXPECT_EQ(parsed->to, c.to);
    } else {
      // A refusal has to quote the whole argument, so that the message shows which text was wrong.
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace fragtraj

// Grid axes: their text, their values, and the order of the grid's points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "worstcase/entry_grid.h"

namespace fragtraj {
namespace {

// Follows a grid axis from its text to the points it spans. Parsing is checked first, for accepted
// texts and for refused ones with their error lines. Axes built directly, without the parser, then
// show which value each index gives, and two of them together show how one running index is split
// into a value per axis over a base case.
TEST(ParseGridAxis, AcceptsNameFromToCountAndLog) {
  struct Case {
    const char* text;
    const char* entry;
    float from, to;
    std::size_t count;
    bool logarithmic;
  };
  const Case cases[] = {
      {"mass=0.001:0.1:20:log", "mass", 0.001f, 0.1f, 20, true},
      {"speed=200:1200:20", "speed", 200, 1200, 20, false},
      {"form_coefficient=2:0.5:4", "form_coefficient", 2, 0.5f, 4, false},  // descending is fine
      {"launch_y=-5:5:1", "launch_y", -5, 5, 1, false},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto axis = parseGridAxis(c.text, error);
    // Stops the test on a refused text, since the lines below dereference the axis.
    ASSERT_TRUE(axis.has_value()) << c.text << ": " << error;
    EXPECT_EQ(axis->entry, *entryIndex(c.entry));
    EXPECT_EQ(axis->from, c.from);
    EXPECT_EQ(axis->to, c.to);
    EXPECT_EQ(axis->count, c.count);
    EXPECT_EQ(axis->logarithmic, c.logarithmic);
  }
}

TEST(ParseGridAxis, RefusesWithALineNamingTheProblem) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"mass", "NAME=FROM:TO:COUNT"},     {"weight=1:2:3", "NAME an entry's name"},
      {"mass=1:2", "NAME=FROM:TO:COUNT"}, {"mass=1:2:3:lin", "NAME=FROM:TO:COUNT"},
      {"mass=a:2:3", "numbers"},          {"mass=1:2:0", "COUNT"},
      {"mass=1:2:2.5", "COUNT"},          {"mass=1:2:-3", "COUNT"},
      {"mass=0:1:5:log", "above 0"},      {"mass=1:nan:3", "numbers"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseGridAxis(c.text, error).has_value()) << c.text;
    // Only a fragment of the message is matched, so the wording around it is free to change.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
  }
}

TEST(GridAxis, EndsExactlyAsReadAndEvenOrGeometricSteps) {
  // Five points leave four gaps: (1200 - 200) / 4 = 250 a step.
  const GridAxis linear{0, 200, 1200, 5, false};
  const float expectedLinear[] = {200, 450, 700, 950, 1200};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(linear.value(i), expectedLinear[i]);

  // Two steps cover a ratio of 100, so each multiplies by 10. Only the middle value is allowed
  // rounding; the ends must equal the given floats exactly.
  const GridAxis geometric{0, 0.001f, 0.1f, 3, true};
  EXPECT_EQ(geometric.value(0), 0.001f);
  EXPECT_FLOAT_EQ(geometric.value(1), 0.01f);
  EXPECT_EQ(geometric.value(2), 0.1f);

  // A count of 1 leaves no gap to divide by, and the start is the value.
  const GridAxis single{0, 7, 9, 1, false};
  EXPECT_EQ(single.value(0), 7);
}

TEST(GridPoint, FirstAxisVariesSlowest) {
  const std::size_t mass = *entryIndex("mass"), speed = *entryIndex("speed");
  const std::vector<GridAxis> axes{{mass, 1, 2, 2, false}, {speed, 10, 30, 3, false}};
  ASSERT_EQ(gridPointCount(axes), 6u);
  EntryValues base{};
  base[*entryIndex("step")] = 0.5f;
  // Index 4 is 1 * 3 + 1: the second mass, 2, with the second speed, 20.
  const float expected[6][2] = {{1, 10}, {1, 20}, {1, 30}, {2, 10}, {2, 20}, {2, 30}};
  for (std::size_t i = 0; i < 6; ++i) {
    const EntryValues point = gridPoint(base, axes, i);
    EXPECT_EQ(point[mass], expected[i][0]);
    EXPECT_EQ(point[speed], expected[i][1]);
    EXPECT_EQ(point[*entryIndex("step")], 0.5f);  // the rest as in the case
  }
  // With no axes the product of the counts is empty, hence 1 and not 0.
  EXPECT_EQ(gridPointCount({}), 1u);
}

}  // namespace
}  // namespace fragtraj

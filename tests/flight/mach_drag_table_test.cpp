// The drag table by Mach number: what it gives between, at and beyond its
// points, the tables it refuses, and its effect on a flight.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "flight/accurate_flight.h"
#include "flight/mach_drag_table.h"

namespace fragtraj::flight {
namespace {

TEST(MachDragTable, LinearBetweenPointsAndTheEndsBeyondThem) {
  const MachDragTable table({0.5, 1, 3}, {1, 2, 0.5});
  const struct {
    double mach, factor;
  } cases[] = {
      {0, 1},      {0.5, 1},    {0.75, 1.5}, {1, 2},    {2, 1.25},
      {3, 0.5},    {7, 0.5},    {1e300, 0.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(table.factor(c.mach), c.factor) << "Mach " << c.mach;
  EXPECT_EQ(table.factor(std::numeric_limits<double>::quiet_NaN()), 1);
  // Equal neighbours give their factor exactly, not a rounding of it.
  const MachDragTable flat({0, 0.3, 5}, {0.7, 0.7, 0.7});
  for (const double mach : {0.1, 0.2999, 2.0, 4.99}) EXPECT_EQ(flat.factor(mach), 0.7);
}

TEST(MachDragTable, ItsCornersAreWhereTheSlopeChanges) {
  using Corners = std::vector<double>;
  const auto corners = [](const MachDragTable& table) {
    return Corners(table.corners().begin(), table.corners().end());
  };
  // Constant beyond the ends, so the ends are corners when a slope meets them.
  EXPECT_EQ(corners(MachDragTable({0.5, 1, 3}, {1, 2, 0.5})), (Corners{0.5, 1, 3}));
  // A point on a straight line is none, nor is any point of a flat table.
  EXPECT_EQ(corners(MachDragTable({0, 1, 2, 3}, {1, 2, 3, 3})), (Corners{0, 2}));
  EXPECT_EQ(corners(MachDragTable({0, 0.3, 5}, {0.7, 0.7, 0.7})), Corners{});
}

TEST(MachDragTable, ATableThatCannotServeIsRefusedInOneLine) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::vector<double> mach, factor;
    const char* error;
  } cases[] = {
      {{1}, {1}, "needs two points at least, has 1"},
      {{0, 1}, {1}, "mach and factor differ in length (2 and 1 points)"},
      {{0, 1, 1}, {1, 1, 1}, "mach[2]: 1 repeated (also mach[1])"},
      {{0, 2, 1}, {1, 1, 1}, "mach[2]: 1 is below mach[1], 2: the Mach numbers must rise"},
      {{-0.5, 1}, {1, 1}, "mach[0]: must be a finite Mach number, not negative"},
      {{0, inf}, {1, 1}, "mach[1]: must be a finite Mach number, not negative"},
      {{0, 1}, {1, 0}, "factor[1]: must be positive and finite"},
      {{0, 1}, {-2, 1}, "factor[0]: must be positive and finite"},
      {{0, 1}, {1, inf}, "factor[1]: must be positive and finite"},
  };
  for (const auto& c : cases) {
    try {
      MachDragTable(c.mach, c.factor);
      ADD_FAILURE() << c.error << ": accepted";
    } catch (const MachDragError& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

EntryValues fastFragment(float form) {
  // 10 g of steel at 1500 m/s (Mach 4.4) and 10°: subsonic well before it lands.
  return {0, 1, 10, 1500, 15, 21, 760, 0.5f, form, 0.01f, 7800, 0, 0, 0.1f};
}

AccurateOutcome flownWith(const MachDrag& table, const EntryValues& entries) {
  AccurateOptions options;
  options.machDrag = &table;
  return flyAccurate(entries, options);
}

TEST(MachDragTable, AFactorOfOneEverywhereIsNoTableBitForBit) {
  const AccurateOutcome with = flownWith(MachDragTable({0, 0.8, 1.2, 5}, {1, 1, 1, 1}), fastFragment(1));
  const AccurateOutcome without = flyAccurate(fastFragment(1));
  ASSERT_TRUE(with.landed);
  EXPECT_EQ(with.values.range, without.values.range);
  EXPECT_EQ(with.values.timeOfFlight, without.values.timeOfFlight);
  EXPECT_EQ(with.values.impactSpeed, without.values.impactSpeed);
  EXPECT_EQ(with.steps.accepted, without.steps.accepted);
}

TEST(MachDragTable, ATransonicRiseShortensOnlyThePartFlownThroughIt) {
  // Twice the drag from Mach 0.8 to 1.2: a fragment that passes through it
  // lands shorter; one that never leaves the subsonic end of the table does not.
  const MachDragTable rise({0.7, 0.8, 1.2, 1.3}, {1, 2, 2, 1});
  const AccurateOutcome through = flownWith(rise, fastFragment(1));
  const AccurateOutcome plain = flyAccurate(fastFragment(1));
  ASSERT_TRUE(through.landed);
  EXPECT_LT(through.values.range, plain.values.range);
  EntryValues slow = fastFragment(1);
  slow[3] = 150;  // Mach 0.44 at most
  EXPECT_EQ(flownWith(rise, slow).values.range, flyAccurate(slow).values.range);
}

}  // namespace
}  // namespace fragtraj::flight

// Fields flown accurately: every fragment placed where its path meets the
// ground, however close to the source, with the energy of its speed over
// the ground; closed-form bounds rather than recorded figures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include <tbb/parallel_for.h>

#include "field/field_run.h"
#include "field/field_summary.h"
#include "flight/accurate_flight.h"

namespace fragtraj::field {
namespace {

using nlohmann::json;

constexpr double degree = std::numbers::pi / 180;

std::vector<FlownFragment> flyFirst(const FieldDescription& description, std::uint64_t count) {
  std::vector<FlownFragment> flown(count);
  tbb::parallel_for(std::uint64_t{0}, count, [&](std::uint64_t i) { flown[i] = flyFragment(description, i); });
  return flown;
}

double entry(const FlownFragment& f, std::string_view name) { return f.draw.entries[*entryIndex(name)]; }

// A fragment of a field is its draw's entries flown to the description's tolerance.
TEST(AccurateField, FliesToTheDescriptionsTolerance) {
  json given = json::parse(R"({
    "mass": {"fixed": 0.005}, "speed": {"fixed": 900}, "elevation": {"fixed": 25},
    "fragments_real": 10, "fragments_flown": 10, "seed": 3, "rings": {"width": 10, "to": 3000}})");
  given["rtol"] = 1e-5;
  const FlownFragment loose = flyFragment(parseFieldDescription(given), 0);
  flight::AccurateOptions options;
  options.rtol = 1e-5;
  EXPECT_EQ(loose.impact.range, flight::flyAccurateNumbers(loose.draw.entries, options).values.range);
  given.erase("rtol");
  EXPECT_EQ(flyFragment(parseFieldDescription(given), 0).impact.range,
            flight::flyAccurate(loose.draw.entries).values.range);
  EXPECT_NE(loose.impact.range, flyFragment(parseFieldDescription(given), 0).impact.range);
}

// The worked example's shell: 10 % of its fragments are thrown down from
// 1 m and hit the ground within 10 m, where the calculator lands none.
TEST(AccurateField, TheWorkedExampleLeavesNoFragmentUnresolved) {
  const FieldDescription description = parseFieldDescription(json::parse(R"({
    "entries": {"launch_y": "1", "step": "1"},
    "mass": {"mott": {"mu": 0.002, "from": 0.001}},
    "speed": {"normal": {"mean": 1100, "sd": 100}},
    "elevation": {"zones": [[-10, 0, 10], [0, 10, 30], [10, 20, 25], [20, 40, 25], [40, 80, 10]]},
    "form_coefficient": {"normal": {"mean": 1.2, "sd": 0.1}},
    "wind": {"speed": 3, "direction": 270},
    "fragments_real": 6000, "fragments_flown": 100000, "seed": 1,
    "rings": {"width": 10, "to": 2000}, "sectors": 8})"));
  const std::vector<FlownFragment> flown = flyFirst(description, 5000);
  FieldTally tally(description);
  // Thrown down steeper than 1 in 10 from 1 m, a path bends down from its
  // launch line and meets the ground within 10 m (the light wind drifts it
  // by centimetres in the hundredths of a second it flies).
  const double steeperThanOneInTen = -std::atan(0.1) / degree - 0.1;
  std::uint64_t steeplyDown = 0;
  for (const FlownFragment& f : flown) {
    tally.add(description, f.impact);
    const Impact& impact = f.impact;
    ASSERT_TRUE(impact.placed) << f.draw.index;
    EXPECT_EQ(impact.flight, Flight::accurate);
    EXPECT_EQ(impact.refined, 0u);
    // The energy is the ground speed's; drag only takes energy in the air's
    // frame, so that speed stays within the launch's air speed, what the fall
    // of 1 m adds and the wind's 3 m/s.
    const double mass = entry(f, "mass");
    EXPECT_DOUBLE_EQ(impact.energyJ, 0.5 * mass * impact.impactSpeed * impact.impactSpeed);
    const double launch = entry(f, "speed") + 3;
    EXPECT_LE(impact.impactSpeed, std::sqrt(launch * launch + 2 * 9.80665 * 1)) << f.draw.index;
    if (entry(f, "angle") < steeperThanOneInTen) {
      ++steeplyDown;
      EXPECT_LT(impact.distance, 10) << f.draw.index;
    }
  }
  EXPECT_EQ(tally.counts.unresolved, 0u);
  EXPECT_EQ(tally.counts.cameDownShort, 0u);
  EXPECT_EQ(tally.counts.refined, 0u);
  EXPECT_EQ(tally.counts.landed, flown.size());
  EXPECT_GT(steeplyDown, 100u);
}

// Thrown down from 1 m in still air, a path bends down from its launch line
// (drag along it, gravity down), so it meets the ground before that line
// does: within 1 m / tan|θ| of the source. The fragments near the source
// set the HFD.
TEST(AccurateField, ADownwardSprayIsPlacedWhereItLandsAndSetsTheHfdNearTheSource) {
  const FieldDescription description = parseFieldDescription(json::parse(R"({
    "entries": {"launch_y": "1", "step": "1"},
    "mass": {"mott": {"mu": 0.002, "from": 0.001}},
    "speed": {"normal": {"mean": 1100, "sd": 100}},
    "elevation": {"uniform": {"from": -80, "to": -10}},
    "fragments_real": 6000, "fragments_flown": 4000, "seed": 3,
    "rings": {"width": 1, "to": 50}, "sectors": 4})"));
  const std::vector<FlownFragment> flown = flyFirst(description, description.fragmentsFlown);
  FieldTally tally(description);
  for (const FlownFragment& f : flown) {
    tally.add(description, f.impact);
    const double down = -entry(f, "angle") * degree;
    ASSERT_TRUE(f.impact.placed) << f.draw.index;
    EXPECT_LE(f.impact.distance, 1 / std::tan(down) + 1e-9) << f.draw.index;
    EXPECT_GT(f.impact.distance, 0) << f.draw.index;
    EXPECT_NEAR(f.impact.deflection, 0, 1e-9);
  }
  EXPECT_EQ(tally.counts.landed, description.fragmentsFlown);
  EXPECT_EQ(tally.counts.unresolved, 0u);
  const SummarySource summary(description, tally, "test");
  const HazardDistance& hfd = summary.criteria.front().byCell;
  ASSERT_TRUE(hfd.set);
  EXPECT_GT(hfd.distance, 1);
  EXPECT_LE(hfd.distance, std::ceil(1 / std::tan(10 * degree)));
  EXPECT_GE(hfd.hazardousFlown, 10u);
  EXPECT_LT(tally.maxDistance, 1 / std::tan(10 * degree));
}

}  // namespace
}  // namespace fragtraj::field

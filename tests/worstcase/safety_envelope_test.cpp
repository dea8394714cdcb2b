// The safety envelope: bins, segments, merging, and the scanned paths'
// envelope against the vacuum's safety parabola.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "worstcase/max_range.h"
#include "worstcase/safety_envelope.h"

namespace fragtraj {
namespace {

constexpr double g = 9.80665;

TEST(SafetyEnvelope, SegmentGivesEachBinItsHighestPart) {
  SafetyEnvelope e(1.0);
  e.addSegment(0.5, 0, 3.5, 3);  // rises 1 m per metre
  const auto bins = e.bins();
  ASSERT_EQ(bins.size(), 4u);
  const float expected[] = {0.5f, 1.5f, 2.5f, 3.0f};  // [0,1): up to x = 1, and so on
  for (std::size_t i = 0; i < bins.size(); ++i) {
    EXPECT_EQ(bins[i].from, static_cast<double>(i));
    EXPECT_EQ(bins[i].to, static_cast<double>(i + 1));
    EXPECT_FLOAT_EQ(bins[i].height, expected[i]);
  }
}

TEST(SafetyEnvelope, BackwardSegmentsNegativeDistancesAndGapsStayUnreached) {
  SafetyEnvelope e(2.0);
  e.addSegment(-1, 4, -3, 2);  // drifting back: bins [-4,-2) and [-2,0)
  e.addPoint(7, 1);            // [6,8); the bins between are never reached
  const auto bins = e.bins();
  ASSERT_EQ(bins.size(), 3u);
  EXPECT_EQ(bins[0].from, -4);
  EXPECT_FLOAT_EQ(bins[0].height, 3);  // the segment's part in [-3,-2)
  EXPECT_EQ(bins[1].from, -2);
  EXPECT_FLOAT_EQ(bins[1].height, 4);
  EXPECT_EQ(bins[2].from, 6);
  EXPECT_FLOAT_EQ(bins[2].height, 1);
}

TEST(SafetyEnvelope, NonFinitePointsAndFarOutliersArePassedOver) {
  SafetyEnvelope e(1.0);
  e.addPoint(0, 1);
  e.addSegment(0, 1, NAN, 5);
  e.addSegment(0, 1, 1, INFINITY);
  e.addPoint(1e30, 2);                                      // too far to keep
  e.addPoint(static_cast<double>(SafetyEnvelope::maxBins) + 5, 2);  // beyond the bins kept
  EXPECT_EQ(e.bins().size(), 1u);
  EXPECT_EQ(e.droppedPoints(), 2u);
}

TEST(SafetyEnvelope, MergeOrderDoesNotMatter) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(-50, 50);
  std::uniform_real_distribution<float> y(-5, 20);
  std::vector<SafetyEnvelope> parts(5, SafetyEnvelope(0.5));
  for (auto& part : parts)
    for (int i = 0; i < 40; ++i) part.addSegment(x(random), y(random), x(random), y(random));
  SafetyEnvelope forward(0.5), backward(0.5);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    forward.merge(parts[i]);
    backward.merge(parts[parts.size() - 1 - i]);
  }
  const auto a = forward.bins(), b = backward.bins();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].from, b[i].from);
    EXPECT_EQ(a[i].height, b[i].height);
  }
}

TEST(SafetyEnvelope, RiseIsHowFarAPathWouldRaiseIt) {
  SafetyEnvelope kept(1.0);
  kept.addSegment(0, 10, 10, 10);  // level at 10 m over 0..10 m
  struct Case {
    const char* what;
    double x0;
    float y0;
    double x1;
    float y1;
    float rise;
  } cases[] = {
      {"below it", 2, 4, 8, 9, 0},
      {"above it in the middle", 4, 10, 6, 13.5f, 3.5f},
      {"where it has never been", 9, 1, 12, 1, INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SafetyEnvelope path(1.0);
    path.addSegment(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(kept.riseBy(path), c.rise);
  }
  EXPECT_EQ(kept.highest(), 10);
  EXPECT_TRUE(std::isnan(SafetyEnvelope(1.0).highest()));
}

// The envelope is the model's, not the scan's: steep paths have sharp tops,
// and a degree apart they left scallops tens of metres deep near the source.
// Against the envelope of every path at 1/16 degree over steep angles it
// falls short by no more than a thousandth of its height (where the
// steepest path that counts rises, near the source, isolated runs the check
// finds ok decide the wall; it is left out). Serial and parallel searches
// fill it alike.
TEST(SafetyEnvelope, AStepIntoTheGroundCountsOnlyAboveIt) {
  SafetyEnvelope envelope(1.0);
  RunData data;
  EnvelopeObserver observer(envelope, 0, 0);
  const struct {
    float x, y;
  } steps[] = {{1, 2}, {2, 4}, {3, -4}, {4, -8}};  // meets the ground at x = 2.5
  for (const auto& step : steps) {
    data.x = step.x;
    data.y = step.y;
    observer.afterStep(data, 0, false);
  }
  const auto bins = envelope.bins();
  ASSERT_EQ(bins.size(), 3u);
  EXPECT_EQ(bins[2].from, 2);
  EXPECT_EQ(bins[2].height, 4);  // from (2, 4) down to (2.5, 0); nothing of x 2.5 to 4
}

TEST(SafetyEnvelope, FollowsThePathsBetweenTheScannedAngles) {
  const EntryValues steel{0, 0, 45, 800, 15, 21, 760, 0.5f, 1, 0.01f, 7800, 0, 0, 1};
  MaxRangeSettings settings;
  settings.angles = {70, 90};
  SafetyEnvelope envelope(1.0), serial(1.0), fine(1.0);
  settings.envelope = &envelope;
  findMaxRange(steel, settings);
  settings.envelope = &serial;
  settings.parallel = false;
  findMaxRange(steel, settings);
  for (int k = 0; k <= 19 * 16; ++k) {  // to 89: nearer 90 a run may take millions of steps
    EntryValues at = steel;
    at[2] = 70 + k / 16.0f;
    SafetyEnvelope path(1.0);
    EnvelopeObserver observer(path, 0, 0);
    if (rangeCounts(at, runCase(at, FaultPolicy::continueRun, &observer, nullptr))) fine.merge(path);
  }
  const auto ours = envelope.bins(), reference = fine.bins(), alike = serial.bins();
  ASSERT_EQ(ours.size(), alike.size());
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i].height, alike[i].height);
  float worst = 0;
  for (const auto& bin : reference) {
    if (bin.from < 20 || bin.height < 0) continue;
    const auto at = std::find_if(ours.begin(), ours.end(), [&](const auto& b) { return b.from == bin.from; });
    ASSERT_NE(at, ours.end()) << bin.from;
    worst = std::max(worst, bin.height - at->height);
  }
  EXPECT_LE(worst, 1e-3f * envelope.highest());
}

// In vacuum the paths from height h at speed v fill the region under the
// safety parabola y = h + v²/(2g) - g·x²/(2v²). The scanned envelope lies on
// or under it, and above the best of the scanned paths at the bin's far end
// (the bin's height comes from the straight segment between two steps).
TEST(SafetyEnvelope, ScannedVacuumPathsFollowTheSafetyParabola) {
  const double v = 100, h = 10;
  const EntryValues entries{0, static_cast<float>(h), 45, static_cast<float>(v), 15, 21, 760,
                            0.5f, 0, 0.01f, 7800, 0, 0, 1};
  SafetyEnvelope envelope(1.0);  // the step
  MaxRangeSettings settings;
  settings.envelope = &envelope;
  findMaxRange(entries, settings);

  const auto parabola = [&](double x) { return h + v * v / (2 * g) - g * x * x / (2 * v * v); };
  const auto scannedBest = [&](double x) {
    double best = -INFINITY;
    for (int deg = 0; deg < 90; ++deg) {  // 90 degrees never leaves x = 0
      const double theta = deg * std::numbers::pi / 180;
      best = std::max(best, h + x * std::tan(theta) -
                                g * x * x / (2 * v * v * std::cos(theta) * std::cos(theta)));
    }
    return best;
  };
  const float top = static_cast<float>(parabola(0));
  const double ulpAtTop = std::nextafter(top, INFINITY) - top;
  int checked = 0;
  for (const auto& bin : envelope.bins()) {
    if (bin.from < 0 || parabola(bin.to) < 0) continue;  // above ground only
    SCOPED_TRACE(bin.from);
    // Each step rounds y once, by up to half a unit in the last place of a
    // single as high as the top of the parabola.
    const double steps = bin.to;
    const double slack = steps * 0.5 * ulpAtTop;
    EXPECT_LE(bin.height, parabola(bin.from) + slack);
    EXPECT_GE(bin.height, scannedBest(bin.to) - slack);
    ++checked;
  }
  EXPECT_GT(checked, 1000);  // the whole reach, 0 to 1029 m
}

// With a range wind the bins are ground distances, drift included: the
// envelope above ground ends where the farthest scanned path lands.
// The last step of a run ends under the ground; the envelope stops at the
// ground, where the rows once went on with negative heights.
TEST(SafetyEnvelope, EndsAtTheGroundWhereTheFarthestPathLandsWithTheWind) {
  for (const float wind : {-10.0f, 0.0f, 10.0f}) {
    SCOPED_TRACE(wind);
    const EntryValues steel{0, 0, 45, 800, 15, 21, 760, 0.5f, 1, 0.01f, 7800, wind, 0, 1};
    SafetyEnvelope envelope(1.0);
    MaxRangeSettings settings;
    settings.envelope = &envelope;
    const MaxRangeResult r = findMaxRange(steel, settings);
    float farthestScanned = 0;
    for (const CurvePoint& p : r.curve) farthestScanned = std::max(farthestScanned, p.range);
    const auto bins = envelope.bins();
    for (const auto& bin : bins) EXPECT_GE(bin.height, 0) << bin.from;
    ASSERT_FALSE(bins.empty());
    EXPECT_NEAR(bins.back().to, farthestScanned, 1.0);
  }
}

}  // namespace
}  // namespace fragtraj

// The maximum-range search against the vacuum's closed forms and against a
// brute-force scan with drag.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <tbb/parallel_for.h>

#include "worstcase/generated_cases.h"
#include "worstcase/max_range.h"

namespace fragtraj {
namespace {

constexpr double g = 9.80665;
constexpr double degree = std::numbers::pi / 180;
const std::size_t angleEntry = *entryIndex("angle");

// 10 g of steel at 800 m/s from the standard site, step 1 m.
constexpr EntryValues steel{0, 0, 45, 800, 15, 21, 760, 0.5f, 1, 0.01f, 7800, 0, 0, 1};

EntryValues vacuum(float speed, float height) {
  return {0, height, 45, speed, 15, 21, 760, 0.5f, 0, 0.01f, 7800, 0, 0, 1};
}

// The vacuum range from height H at angle THETA (radians).
double vacuumRange(double v, double h, double theta) {
  const double s = std::sin(theta);
  return v * std::cos(theta) / g * (v * s + std::sqrt(v * v * s * s + 2 * g * h));
}

// The report gives the range to 0.01 m: the search cannot tell apart the
// angles whose ranges round alike, so the best angle's true range may be up
// to one such step below the true maximum. Single-precision integration adds
// a little on top.
constexpr double reportStep = 0.01;
constexpr double integrationSlack = 0.002;

TEST(MaxRange, VacuumMatchesTheClosedForms) {
  struct Case {
    double height, bestAngleDeg, maxRange;  // from the closed forms, worked out by hand
  };
  const Case cases[] = {
      {0, 45, 100.0 * 100.0 / g},           // 1019.716 m
      {10, 44.722, 1029.668},               // atan(v/sqrt(v²+2gh)), (v/g)·sqrt(v²+2gh)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    const double exact = 100 / g * std::sqrt(100.0 * 100.0 + 2 * g * c.height);
    const double exactAngle = std::atan(100 / std::sqrt(100.0 * 100.0 + 2 * g * c.height)) / degree;
    EXPECT_NEAR(exact, c.maxRange, 5e-4);
    EXPECT_NEAR(exactAngle, c.bestAngleDeg, 5e-4);
    const MaxRangeResult r = findMaxRange(vacuum(100, static_cast<float>(c.height)), {});
    ASSERT_EQ(r.status, MaxRangeStatus::found);
    EXPECT_NEAR(r.maxRange, exact, reportStep / 2 + integrationSlack);
    EXPECT_GE(vacuumRange(100, c.height, r.bestAngle * degree), exact - reportStep - integrationSlack);
    EXPECT_NEAR(r.bestAngle, exactAngle, 0.2);  // the angles that round alike span about ±0.13°
  }
}

// The example: 45 degrees understates the worst case by 13 %.
TEST(MaxRange, DragBringsTheBestAngleFarBelowFortyFive) {
  EntryValues at45 = steel;
  EXPECT_FLOAT_EQ(runCase(at45).values.range, 625.27f);
  const MaxRangeResult r = findMaxRange(steel, {});
  ASSERT_EQ(r.status, MaxRangeStatus::found);
  EXPECT_NEAR(r.bestAngle, 23, 0.5);
  EXPECT_NEAR(r.maxRange, 717.6, 0.05);
  // The whole result is the entry point's own run at that angle.
  EntryValues atBest = steel;
  atBest[angleEntry] = r.bestAngle;
  const RunOutcome again = runCase(atBest);
  EXPECT_EQ(r.best.run.report, again.report);
  EXPECT_EQ(r.best.run.steps, again.steps);
  EXPECT_EQ(r.best.run.values.range, r.maxRange);
  EXPECT_EQ(r.curve.size(), 91u);
  EXPECT_GT(r.runs, 91);  // the scan, a closer look and the refinement
  EXPECT_LT(r.runs, 91 + 100);
}

TEST(MaxRange, RefinementAgreesWithABruteForceScan) {
  // Every angle from 0 to 80 at 0.01 degrees. (Beyond about 89.95 degrees the
  // path, with x as the independent variable, overflows for millions of steps.)
  const int count = 8001;
  std::vector<float> ranges(count);
  tbb::parallel_for(0, count, [&](int i) {
    EntryValues at = steel;
    at[angleEntry] = static_cast<float>(i / 100.0);
    const RunOutcome run = runCase(at);
    ranges[i] = rangeCounts(at, run) ? run.values.range : -1;
  });
  float bruteMax = -1;
  for (float range : ranges) bruteMax = std::max(bruteMax, range);

  const MaxRangeResult r = findMaxRange(steel, {});
  ASSERT_EQ(r.status, MaxRangeStatus::found);
  EXPECT_GE(r.maxRange, bruteMax);
  // The brute-force angle next to the refined one reaches the same maximum,
  // to the report's last digit.
  const int nearest = static_cast<int>(std::lround(r.bestAngle * 100.0));
  EXPECT_GE(ranges[nearest], bruteMax - reportStep);
}

TEST(MaxRange, NeverReportsWorseThanAnyRunItMade) {
  // A narrow, offset window: the maximum is at its upper end.
  MaxRangeSettings settings;
  settings.angles = {3.5f, 10.25f};
  const MaxRangeResult r = findMaxRange(steel, settings);
  ASSERT_EQ(r.status, MaxRangeStatus::found);
  ASSERT_EQ(r.curve.back().angle, 10.25f);
  for (const CurvePoint& p : r.curve) EXPECT_GE(r.maxRange, p.range) << p.angle;
  EXPECT_GE(r.bestAngle, 9.25f);
  EXPECT_LE(r.bestAngle, 10.25f);
}

// The range over angle is a staircase (the stop rule's last step and the
// range wind's drift over it), and steep paths give runs the check refuses.
// Over generated cases, a sawtooth whose best tooth lies 0.1 degree above the
// lower end of the angles, and one whose steep runs once won at 90 degrees
// with a range of 977 471 296 m: no 0.1 degree scan within 2 degrees of the
// answer beats it by more than 0.05 %, and the answer is a run checked ok.
TEST(MaxRange, NoCloseScanBeatsTheAnswerAndTheAnswerIsChecked) {
  std::vector<EntryValues> cases = generatedCases(30, 21);
  cases.push_back({54.8108f, 46.9937f, 45, 674.288f, 6.7829f, 28.9624f, 770.426f, 0.0180799f,
                   2.76982f, 0.00954809f, 2700, -8.3337f, -8.85583f, 0.5f});
  cases.push_back({89.6f, 0, 50.7f, 372.3f, 27.5f, -12.3f, 785.9f, 0.34f, 2.48f, 0.00218f, 19300, -1,
                   8.1f, 0.5f});
  std::vector<std::string> failures(cases.size());
  tbb::parallel_for(std::size_t{0}, cases.size(), [&](std::size_t i) {
    MaxRangeSettings settings;
    settings.parallel = false;
    const MaxRangeResult r = findMaxRange(cases[i], settings);
    if (r.status != MaxRangeStatus::found) return;
    EntryValues at = cases[i];
    at[angleEntry] = r.bestAngle;
    if (checkRun(at, r.best.run).status != CheckStatus::ok) failures[i] = "the answer is not ok";
    for (int k = -20; k <= 20; ++k) {
      at[angleEntry] = static_cast<float>(r.bestAngle + k / 10.0);
      if (at[angleEntry] < 0 || at[angleEntry] > 90) continue;
      const RunOutcome run = runCase(at);
      if (rangeCounts(at, run) && run.values.range > r.maxRange * (1 + 5e-4))
        failures[i] = std::to_string(at[angleEntry]) + " gives " + std::to_string(run.values.range) +
                      ", the answer " + std::to_string(r.maxRange) + " at " + std::to_string(r.bestAngle);
    }
  });
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(failures[i], "") << "case " << i;
  // The steep case's answer is an ordinary throw, far below 90 degrees.
  const MaxRangeResult steep = findMaxRange(cases.back(), {});
  ASSERT_EQ(steep.status, MaxRangeStatus::found);
  EXPECT_LT(steep.bestAngle, 60);
  EXPECT_LT(steep.maxRange, 1000);
  ASSERT_EQ(steep.curve.back().angle, 90);
  EXPECT_EQ(steep.curve.back().check, CheckStatus::implausible);  // kept on the curve, marked
}

TEST(MaxRange, SameResultOnOneThreadAndMany) {
  MaxRangeSettings serial;
  serial.parallel = false;
  const MaxRangeResult a = findMaxRange(steel, serial);
  const MaxRangeResult b = findMaxRange(steel, {});
  EXPECT_EQ(a.bestAngle, b.bestAngle);
  EXPECT_EQ(a.maxRange, b.maxRange);
  EXPECT_EQ(a.runs, b.runs);
  ASSERT_EQ(a.curve.size(), b.curve.size());
  for (std::size_t i = 0; i < a.curve.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.curve[i].range), std::bit_cast<std::uint32_t>(b.curve[i].range));
}

TEST(MaxRange, NoLandingGivesNoAngle) {
  EntryValues still = steel;
  still[*entryIndex("speed")] = 0;  // no horizontal speed: the loop can never end on the ground
  const MaxRangeResult r = findMaxRange(still, {});
  EXPECT_EQ(r.status, MaxRangeStatus::noLanding);
  EXPECT_TRUE(std::isnan(r.bestAngle));
  EXPECT_EQ(r.runs, 91);
}

TEST(RangeCurve, ImpactEnergyIsHalfMassTimesTerminalSpeedSquared) {
  const MaxRangeResult r = findMaxRange(steel, {});
  const CurvePoint& p = r.curve[45];
  EXPECT_EQ(p.angle, 45);
  EXPECT_EQ(p.range, 625.27f);
  EXPECT_GT(p.terminalSpeed, 0);
  EXPECT_FLOAT_EQ(p.impactEnergy, 0.5f * 0.01f * p.terminalSpeed * p.terminalSpeed);
}

TEST(ScanAngles, WholeDegreesFromTheStartAndTheEndItself) {
  struct Case {
    AngleRange angles;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {{0, 3}, {0, 1, 2, 3}},
      {{0.5f, 2.75f}, {0.5f, 1.5f, 2.5f, 2.75f}},
      {{-1, 0}, {-1, 0}},
      {{7, 7}, {7}},
      {{10, 5}, {}},
      {{-1e30f, 1e30f}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(scanAngles(c.angles), c.expected);
}

}  // namespace
}  // namespace fragtraj

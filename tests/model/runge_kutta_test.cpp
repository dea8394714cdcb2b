// Runge-Kutta stepping against closed forms: the vacuum parabola, exact
// increments, the stage states, the loop counters and the table bounds.
#include "model/runge_kutta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model_fixture.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::bits;
using testing::fromBits;
using testing::TestConsole;

// Standard air with no drag: only gravity acts.
RunData vacuum(float u, float step) {
  RunData data{};
  testing::setStandardConditions(data);
  data.virtualTempK = 288.15f;
  data.pressureMm = 760;
  data.ballisticCoefficient = 0;
  data.u = u;
  data.integrationStep = step;
  return data;
}

float ulpsApart(float a, float b) {
  return std::fabs(a - b) / (std::nextafter(std::fabs(b), INFINITY) - std::fabs(b));
}

TEST(RungeKuttaStep, VacuumStepReproducesTheParabola) {
  TestConsole t;
  RunData data = vacuum(100, 10);
  rungeKuttaStep(data, t.console.faults());
  // Closed forms: p = -g x / u^2, y = -g x^2 / (2 u^2), t = x / u.
  EXPECT_EQ(bits(data.x), bits(10.0f));
  EXPECT_EQ(bits(data.u), bits(100.0f));
  EXPECT_LE(ulpsApart(data.p, -0.00980665f), 2);
  EXPECT_LE(ulpsApart(data.y, -0.04903325f), 2);
  EXPECT_LE(ulpsApart(data.t, 0.1f), 2);
  // The singles that the scheme's roundings give (worked out by exact rational
  // arithmetic, stage by stage): p and t one unit below the nearest singles.
  EXPECT_EQ(bits(data.p), 0xbc20ac11u);
  EXPECT_EQ(bits(data.y), 0xbd48d715u);
  EXPECT_EQ(bits(data.t), 0x3dccccccu);
  EXPECT_EQ(t.host.boxes.size(), 0u);
}

TEST(RungeKuttaStep, EqualIncrementsWeighToThemselvesThroughTheExtendedSixth) {
  // With no drag and u = 1, every stage's time increment is 1 * dx.
  // 13.445080757141113 is a case where a single-precision sixth would give
  // 13.44508171: the weighting multiplies by the extended sixth.
  for (const float k : {8.0f, 0.125f, fromBits(0x41571f0d)}) {
    TestConsole t;
    RunData data = vacuum(1, k);
    rungeKuttaStep(data, t.console.faults());
    EXPECT_EQ(bits(data.t), bits(k)) << k;
    for (int stage = 1; stage <= 4; ++stage) EXPECT_EQ(bits(data.incrementTable[stage][4]), bits(k));
  }
}

TEST(RungeKuttaStep, XIsTheSumOfItsSteps) {
  TestConsole t;
  RunData data = vacuum(300, 0.1f);
  data.p = 0.5f;
  data.x = 3.0f;
  float expected = 3.0f;
  for (int step = 0; step < 1000; ++step) {
    rungeKuttaStep(data, t.console.faults());
    expected = expected + 0.1f;
    ASSERT_EQ(bits(data.x), bits(expected)) << step;
  }
}

TEST(RungeKuttaStep, ZeroStepLeavesTheStateAndNegativeStepGoesBack) {
  TestConsole t;
  RunData still = vacuum(300, 0);
  still.x = 5;
  still.p = 0.3f;
  still.y = 2;
  const RunData before = still;
  rungeKuttaStep(still, t.console.faults());
  for (const auto field : {&RunData::x, &RunData::u, &RunData::p, &RunData::y, &RunData::t}) {
    EXPECT_EQ(bits(still.*field), bits(before.*field));
  }
  RunData back = vacuum(300, -2);
  back.x = 5;
  rungeKuttaStep(back, t.console.faults());
  EXPECT_EQ(back.x, 3.0f);
  EXPECT_LT(back.t, 0);
}

TEST(RungeKuttaStep, WorkingStorageAfterAStepHoldsTheLastStageAndRowZeroStaysZero) {
  TestConsole t;
  RunData data = vacuum(100, 10);
  data.ballisticCoefficient = 39;  // drag, so u changes between stages
  data.p = 0.2f;
  rungeKuttaStep(data, t.console.faults());
  EXPECT_EQ(data.stageIndex, 5.0f);
  EXPECT_EQ(data.equationIndex, 5.0f);
  EXPECT_EQ(data.xs, 10.0f);  // stage 4: x + dx
  EXPECT_EQ(data.dx, 10.0f);
  EXPECT_EQ(bits(data.k1), bits(data.incrementTable[4][1]));
  EXPECT_EQ(bits(data.k4), bits(data.incrementTable[4][4]));
  EXPECT_NE(data.incrementTable[1][1], data.incrementTable[2][1]);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(bits(data.incrementTable[0][i]), 0u);
    EXPECT_EQ(bits(data.incrementTable[i][0]), 0u);
  }
  EXPECT_EQ(bits(data.weightedIncrements[0]), 0u);
}

TEST(FormStageState, EachStageAddsItsShareOfThePreviousIncrements) {
  TestConsole t;
  RunData data{};
  data.x = 1, data.u = 100, data.p = 0.5f, data.y = 7, data.t = 3;
  data.integrationStep = 2;
  data.k1 = -4, data.k2 = 0.25f, data.k3 = 8, data.k4 = -1;
  struct Case { float stage, xs, us, ps, ys, ts; };
  const Case cases[] = {
      {1, 1, 100, 0.5f, 7, 3},     // the state itself, then dx = integrationStep
      {2, 2, 98, 0.625f, 11, 2.5f},
      {3, 2, 98, 0.625f, 11, 2.5f},
      {4, 3, 96, 0.75f, 15, 2},
  };
  for (const Case& c : cases) {
    data.stageIndex = c.stage;
    formStageState(data, t.console.faults());
    EXPECT_EQ(data.dx, 2.0f);
    EXPECT_EQ(data.xs, c.xs) << c.stage;
    EXPECT_EQ(data.us, c.us) << c.stage;
    EXPECT_EQ(data.ps, c.ps) << c.stage;
    EXPECT_EQ(data.ys, c.ys) << c.stage;
    EXPECT_EQ(data.ts, c.ts) << c.stage;
  }
  const RunData before = data;
  for (const float other : {0.0f, 1.5f, 5.0f, -1.0f}) {
    data.stageIndex = other;
    data.integrationStep = 99;
    formStageState(data, t.console.faults());
    EXPECT_EQ(bits(data.xs), bits(before.xs)) << other;
    EXPECT_EQ(bits(data.dx), bits(before.dx)) << other;
  }
}

TEST(FormStageState, MiddleStagesKeepTheHalfIncrementThatASingleWouldLose) {
  // Half of the least subnormal is 0 in single but 2^-150 in double, which then
  // ties the sum 1.5 * 2^-149 up to the even 2^-148 in the one rounding.
  TestConsole t;
  RunData data{};
  const float least = std::numeric_limits<float>::denorm_min();
  data.u = least;
  data.k1 = least;
  data.stageIndex = 2;
  formStageState(data, t.console.faults());
  EXPECT_EQ(bits(data.us), bits(2 * least));
}

TEST(RungeKuttaStep, AnIndexPastTheTableIsFaultNine) {
  TestConsole t;
  RunData data = vacuum(100, 10);
  data.equationCount = 5;
  rungeKuttaStep(data, t.console.faults());
  ASSERT_FALSE(t.host.boxes.empty());
  EXPECT_EQ(t.host.boxes[0].caption, "Unhandled Error #9");
  EXPECT_EQ(t.host.boxes[0].message, "Line: 224 (in main module)\nSubscript out of range\nContinue?");
}

}  // namespace
}  // namespace fragtraj

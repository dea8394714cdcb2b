// Whole integrations through the run driver's loop: where they stop, the
// vertex they record, and the inputs that used to leave the screen blank for ever.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "model/integration_loop.h"
#include "model/runge_kutta.h"
#include "model/trajectory_events.h"
#include "model_fixture.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::bits;
using testing::Entries;
using testing::integrate;
using testing::preparedRun;
using testing::TestConsole;

// Steps by hand with the plain stop rule, up to a limit, calling `look` after each step.
long stepUntilStopRule(RunData& data, FaultState& faults, long limit,
                       const std::function<void(const RunData&)>& look) {
  for (long steps = 1; steps <= limit; ++steps) {
    rungeKuttaStep(data, faults);
    look(data);
    if (stopRuleHolds(data)) return steps;
  }
  return -1;
}

TEST(IntegrationLoop, RunsThatStopStopAtTheSameStepAsThePlainStopRule) {
  const Entries runs[] = {
      Entries{},
      Entries{.angleDeg = 10, .speed = 300, .rangeWind = -7, .step = 1},
      Entries{.launchX = 200, .launchY = 50, .angleDeg = 30, .step = -1},  // backward, lands past 10 m
      Entries{.angleDeg = 70, .speed = 1500, .step = 10},
  };
  for (const Entries& entries : runs) {
    TestConsole t;
    RunData looped = preparedRun(entries, t.console.faults());
    RunData plain = looped;
    const long steps = integrate(looped, t.console.faults());
    const long plainSteps = stepUntilStopRule(plain, t.console.faults(), 100000, [](const RunData& d) {
      EXPECT_FALSE(stopRuleCanNeverHold(d) && !stopRuleHolds(d));
    });
    EXPECT_EQ(steps, plainSteps);
    EXPECT_EQ(bits(looped.x), bits(plain.x));
    EXPECT_EQ(bits(looped.y), bits(plain.y));
  }
}

TEST(IntegrationLoop, LaunchPastTenMetresAtGroundLevelStopsAfterOneStep) {
  TestConsole t;
  RunData data = preparedRun(Entries{.launchX = 20, .angleDeg = 0}, t.console.faults());
  EXPECT_TRUE(stopRuleHolds(data)) << "the launch state is never tested";
  EXPECT_EQ(integrate(data, t.console.faults()), 1);
  EXPECT_EQ(data.x, 20.1f);
  EXPECT_LT(data.y, 0);
}

TEST(IntegrationLoop, FragmentDownBeforeTenMetresIsIntegratedOnBelowGround) {
  TestConsole t;
  RunData data = preparedRun(Entries{.launchY = 1, .angleDeg = -45, .step = 1}, t.console.faults());
  EXPECT_EQ(integrate(data, t.console.faults()), 11);
  EXPECT_EQ(data.x, 11.0f);
  EXPECT_LT(data.y, -9);
}

TEST(IntegrationLoop, ZeroStepEndsAfterTheFirstStep) {
  // What an empty last entry gives: the state cannot move.
  TestConsole t;
  RunData data = preparedRun(Entries{.step = 0}, t.console.faults());
  const RunData launch = data;
  EXPECT_EQ(integrate(data, t.console.faults()), 1);
  EXPECT_EQ(bits(data.x), bits(launch.x));
  EXPECT_EQ(bits(data.y), bits(launch.y));
  EXPECT_EQ(bits(data.u), bits(launch.u));
}

TEST(IntegrationLoop, BackwardStepFromWithinTenMetresEndsAfterTheFirstStep) {
  TestConsole t;
  RunData data = preparedRun(Entries{.launchX = 10, .step = -1}, t.console.faults());
  EXPECT_EQ(integrate(data, t.console.faults()), 1);
  EXPECT_EQ(data.x, 9.0f);
}

TEST(IntegrationLoop, StepTooSmallToMoveXEndsAfterTheFirstStep) {
  // 1e-7 is below half the spacing of singles at 5, so x stays 5 for ever.
  TestConsole t;
  RunData data = preparedRun(Entries{.launchX = 5, .step = 1e-7f}, t.console.faults());
  EXPECT_EQ(integrate(data, t.console.faults()), 1);
  EXPECT_EQ(data.x, 5.0f);
}

TEST(IntegrationLoop, StepThatChangesNothingEndsTheLoop) {
  // A 100 kg fragment far out and high up: a step of 1e-5 m moves none of
  // x, u, p, y, t by half a unit in the last place, so every later step would
  // do the same, while the fragment, 1000 m up, never meets the stop rule.
  TestConsole t;
  RunData data = preparedRun(Entries{.launchX = 1e6f, .launchY = 1000, .angleDeg = 45,
                                     .speed = 100, .mass = 100, .step = 1e-5f},
                             t.console.faults());
  data.t = 10;
  const RunData before = data;
  const LoopEnd end = integrateTrajectory(data, t.console.faults());
  EXPECT_EQ(end.steps, 1);
  EXPECT_FALSE(end.landed);
  EXPECT_TRUE(stateFrozen(before, data));
  EXPECT_FALSE(stopRuleHolds(data));
}

TEST(IntegrationLoop, StateFrozenComparesBitsNotValues) {
  RunData before{}, after{};
  before.y = after.y = std::nanf("");
  EXPECT_TRUE(stateFrozen(before, after)) << "the same not-a-number";
  after.y = before.y = 1;
  after.t = -0.0f;
  EXPECT_FALSE(stateFrozen(before, after)) << "0 and -0 differ";
  after.t = 0;
  after.x = std::nextafter(0.0f, 1.0f);
  EXPECT_FALSE(stateFrozen(before, after));
}

TEST(IntegrationLoop, SteepLightFragmentEndsWhenItsStateTurnsNotANumber) {
  // 89 degrees, 700 m/s, 1 g of steel, form coefficient 1.5, step 0.1: the
  // horizontal speed collapses until the state is not a number.
  const Entries steep{.angleDeg = 89, .speed = 700, .formCoefficient = 1.5f, .mass = 0.001f};
  TestConsole t;
  RunData data = preparedRun(steep, t.console.faults());
  RunData plain = data;
  long firstNotANumber = 0, steps = 0;
  stepUntilStopRule(plain, t.console.faults(), 100000, [&](const RunData& d) {
    ++steps;
    if (firstNotANumber == 0 && (std::isnan(d.x) || std::isnan(d.y))) firstNotANumber = steps;
  });
  ASSERT_GT(firstNotANumber, 1) << "the plain stop rule never holds";
  EXPECT_EQ(integrate(data, t.console.faults()), firstNotANumber);
  EXPECT_TRUE(std::isnan(data.y));
  EXPECT_TRUE(t.host.boxes.empty());
}

TEST(IntegrationLoop, CoarseStepThatJumpsOverTheVertexStillRecordsIt) {
  TestConsole t;
  const Entries coarse{.rangeWind = 4, .step = 10};
  RunData data = preparedRun(coarse, t.console.faults());
  RunData plain = data;
  float before = plain.p;
  bool anyLevel = false;
  RunData atJump{};
  stepUntilStopRule(plain, t.console.faults(), 100000, [&](const RunData& d) {
    anyLevel = anyLevel || std::fabs(d.p) < 0.0001f;
    if (before >= 0.0001f && d.p <= -0.0001f) atJump = d;
    before = d.p;
  });
  ASSERT_FALSE(anyLevel) << "no step lies inside the bound: the level test alone records nothing";
  ASSERT_GT(atJump.y, 300) << "the trajectory climbed";
  integrate(data, t.console.faults());
  EXPECT_EQ(bits(data.vertexY), bits(atJump.y));
  EXPECT_EQ(bits(data.vertexX), bits(atJump.t * 4.0f + atJump.x));
}

TEST(IntegrationLoop, FineStepKeepsTheLastLevelStep) {
  TestConsole t;
  // 10 kg, fast and flat: the slope turns slowly at the vertex.
  RunData data = preparedRun(Entries{.angleDeg = 10, .speed = 1000, .mass = 10}, t.console.faults());
  RunData plain = data;
  int levelSteps = 0;
  RunData lastLevel{};
  stepUntilStopRule(plain, t.console.faults(), 100000, [&](const RunData& d) {
    if (std::fabs(d.p) < 0.0001f) ++levelSteps, lastLevel = d;
  });
  ASSERT_GT(levelSteps, 1);
  integrate(data, t.console.faults());
  EXPECT_EQ(bits(data.vertexY), bits(lastLevel.y));
  EXPECT_EQ(bits(data.vertexX), bits(lastLevel.x));
}

TEST(IntegrationLoop, PathThatNeverClimbsShowsTheVertexAtZero) {
  TestConsole t;
  RunData data = preparedRun(Entries{.launchY = 100, .angleDeg = -10, .step = 1}, t.console.faults());
  integrate(data, t.console.faults());
  EXPECT_EQ(bits(data.vertexX), 0u);
  EXPECT_EQ(bits(data.vertexY), 0u);
}

TEST(IntegrationLoop, HorizontalLaunchRecordsItsFirstStepNotTheLaunchPoint) {
  TestConsole t;
  RunData data = preparedRun(Entries{.launchY = 1, .angleDeg = 0, .speed = 100}, t.console.faults());
  data.slopeBeforeStep = data.p;
  rungeKuttaStep(data, t.console.faults());
  recordVertex(data, t.console.faults());
  EXPECT_EQ(data.vertexX, 0.1f);
  EXPECT_EQ(bits(data.vertexY), bits(data.y));
  EXPECT_LT(data.vertexY, 1);
}

}  // namespace
}  // namespace fragtraj

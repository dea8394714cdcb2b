// The vertex test (with the step that jumps over the level stretch) and the
// stop rule with the predicate that ends an integration that could never stop.
#include "model/trajectory_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model_fixture.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::bits;
using testing::TestConsole;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float bound = 0.0001f;

RunData afterStep(float slopeBefore, float p) {
  RunData data{};
  data.slopeBeforeStep = slopeBefore;
  data.p = p;
  data.x = 250;
  data.y = 480;
  data.t = 4;
  data.rangeWind = -3;
  return data;
}

bool recorded(float slopeBefore, float p) {
  TestConsole t;
  RunData data = afterStep(slopeBefore, p);
  recordVertex(data, t.console.faults());
  EXPECT_EQ(bits(data.slopeBeforeStep), bits(p)) << "kept for the next step";
  if (data.vertexY == 0 && data.vertexX == 0) return false;
  EXPECT_EQ(data.vertexY, 480.0f);
  EXPECT_EQ(data.vertexX, 238.0f);  // 4 * -3 + 250
  return true;
}

TEST(RecordVertex, BoundIsStrict) {
  EXPECT_EQ(static_cast<double>(bound), 9.999999747378752e-05);
  struct Case { float p; bool recorded; };
  const Case cases[] = {
      {bound, false}, {-bound, false}, {std::nextafter(bound, 0.0f), true},
      {std::nextafter(-bound, 0.0f), true}, {0.0f, true}, {-0.0f, true},
      {0.5f, false}, {-0.5f, false}, {nan, false}, {-inf, false},
  };
  // With a level slope before the step, only the bound decides.
  for (const Case& c : cases) EXPECT_EQ(recorded(0.0f, c.p), c.recorded) << c.p;
}

TEST(RecordVertex, StepThatJumpsOverTheLevelStretchIsRecorded) {
  struct Case { float slopeBefore, p; bool recorded; };
  const Case cases[] = {
      {bound, -bound, true},
      {0.5f, -0.3f, true},
      {inf, -inf, true},
      {0.5f, std::nextafter(-bound, 0.0f), true},  // inside the bound anyway
      {std::nextafter(bound, 0.0f), -0.3f, false},  // the slope before was level
      {0.5f, 0.3f, false},                          // still climbing
      {-0.2f, -0.3f, false},                         // falling all along
      {nan, -0.3f, false},
      {0.5f, nan, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recorded(c.slopeBefore, c.p), c.recorded) << c.slopeBefore << " -> " << c.p;
  }
}

TEST(RecordVertex, DriftIsRoundedToSingleBeforeTheSum) {
  TestConsole t;
  RunData data = afterStep(0, 0);
  data.t = 1.0f + 0x1p-12f;
  data.rangeWind = 1.0f + 0x1p-12f;
  data.x = -1;
  data.y = 7;
  recordVertex(data, t.console.faults());
  // t * rangeWind = 1 + 2^-11 + 2^-24 ties to 1 + 2^-11 in single; unrounded
  // the sum would keep the 2^-24.
  EXPECT_EQ(bits(data.vertexX), bits(0x1p-11f));
  EXPECT_EQ(data.vertexY, 7.0f);  // no drift in the height
}

TEST(StopRule, PastTenMetresAndDownToFiveMillimetres) {
  const float justPastTen = std::nextafter(10.0f, inf);
  EXPECT_EQ(static_cast<double>(0.005f), 0.004999999888241291);
  struct Case { float x, y; bool stops; };
  const Case cases[] = {
      {10.0f, 0.0f, false},           {justPastTen, 0.005f, true},
      {justPastTen, std::nextafter(0.005f, 1.0f), false},
      {11.0f, -100.0f, true},         {5.0f, -100.0f, false},
      {inf, -inf, true},              {nan, 0.0f, false},
      {11.0f, nan, false},
  };
  for (const Case& c : cases) {
    RunData data{};
    data.x = c.x;
    data.y = c.y;
    EXPECT_EQ(stopRuleHolds(data), c.stops) << c.x << ", " << c.y;
  }
}

TEST(StopRuleCanNeverHold, NotANumberZeroStepOrBackwardFromTenMetres) {
  struct Case { float x, y, step; bool never; };
  const Case cases[] = {
      {nan, 5.0f, 0.1f, true},     {5.0f, nan, 0.1f, true},
      {20.0f, 5.0f, 0.0f, true},   {5.0f, 5.0f, -0.0f, true},
      {10.0f, 5.0f, -1.0f, true},  {-300.0f, -2.0f, -1.0f, true},
      {10.5f, 5.0f, -1.0f, false},  // may still come down past 10 m
      {5.0f, 5.0f, 0.1f, false},   {5.0f, -50.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    RunData data{};
    data.x = c.x;
    data.y = c.y;
    data.integrationStep = c.step;
    EXPECT_EQ(stopRuleCanNeverHold(data), c.never) << c.x << ", " << c.y << ", " << c.step;
  }
}

}  // namespace
}  // namespace fragtraj

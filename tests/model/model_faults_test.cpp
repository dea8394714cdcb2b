// The four statements that fault on the user's input: each shows its box
// through the test display; Yes goes on with the stored 0, No ends the run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/equations_of_motion.h"
#include "model/runge_kutta.h"
#include "model/site_conditions.h"
#include "model_fixture.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::bits;
using testing::Entries;
using testing::preparedRun;
using testing::TestConsole;

std::string illegalCallAt(int statement) {
  return "Line: " + std::to_string(statement) + " (in main module)\nIllegal function call\nContinue?";
}

void expectBoxes(const TestConsole& t, int statement, size_t count) {
  ASSERT_EQ(t.host.boxes.size(), count);
  for (const MessageBoxRequest& box : t.host.boxes) {
    EXPECT_EQ(box.caption, "Unhandled Error #5");
    EXPECT_EQ(box.message, illegalCallAt(statement));
    EXPECT_TRUE(box.yesNo);
  }
}

// 799.9 as a single: twice its square rounds up to a single, so the law of
// cosines leaves a negative radicand when the wind equals the speed at 0 degrees.
const Entries windEqualToSpeed{.angleDeg = 0, .speed = 799.9f, .rangeWind = 799.9f};

TEST(ModelFaults, NegativeMassFaultsAtTheDiameterAndGoesOnWithoutDrag) {
  TestConsole t;
  const RunData data = preparedRun(Entries{.mass = -0.001f}, t.console.faults());
  expectBoxes(t, 124, 1);
  EXPECT_EQ(data.fragmentDiameter, 0);
  EXPECT_EQ(data.ballisticCoefficient, 0);  // 0^2 * 1 * 1000 / -0.001 = -0
  EXPECT_EQ(t.console.faults().pendingFault(), 0u);
}

TEST(ModelFaults, NoAtTheDiameterEndsBeforeTheCoefficient) {
  TestConsole t;
  t.host.answers.push_back(BoxAnswer::no);
  RunData data{};
  data.fragmentMass = -0.001f;
  data.fragmentDensity = 7800;
  data.formCoefficient = 1.5f;
  EXPECT_THROW(computeFragmentCoefficients(data, t.console.faults()), RunEnded);
  expectBoxes(t, 124, 1);
  EXPECT_EQ(data.fragmentDiameter, 0);
  EXPECT_EQ(data.formCoefficient, 1.5f);  // the next statement never ran
}

TEST(ModelFaults, WindEqualToSpeedAtZeroDegreesFaultsAtTheRelativeSpeed) {
  const long double speed = windEqualToSpeed.speed;
  const float crossTerm = windEqualToSpeed.rangeWind * (windEqualToSpeed.speed + windEqualToSpeed.speed);
  ASSERT_GT(static_cast<long double>(crossTerm), 2 * speed * speed);  // the premise
  TestConsole t;
  const RunData data = preparedRun(windEqualToSpeed, t.console.faults());
  expectBoxes(t, 143, 1);
  EXPECT_EQ(data.u, 0);
  EXPECT_TRUE(std::isnan(data.p));  // 0 / (1 - 1)
}

TEST(ModelFaults, NoAtTheRelativeSpeedEndsBeforeTheLaunchSlope) {
  TestConsole t;
  t.host.answers.push_back(BoxAnswer::no);
  EXPECT_THROW(preparedRun(windEqualToSpeed, t.console.faults()), RunEnded);
  expectBoxes(t, 143, 1);
}

TEST(ModelFaults, AirBelowAbsoluteZeroFaultsAtEveryDerivativeEvaluation) {
  TestConsole t;
  RunData data = preparedRun(Entries{.airTempC = -300}, t.console.faults());
  ASSERT_LT(data.virtualTempK, 0);
  ASSERT_TRUE(t.host.boxes.empty());
  rungeKuttaStep(data, t.console.faults());
  rungeKuttaStep(data, t.console.faults());
  expectBoxes(t, 194, 8);  // four stages a step
  EXPECT_EQ(data.temperatureFactor, 0);
  EXPECT_EQ(data.dudx, 0);  // no drag: the factor is 0
  EXPECT_EQ(data.x, 0.2f);
  EXPECT_EQ(data.u, preparedRun(Entries{.airTempC = -300}, t.console.faults()).u);
}

TEST(ModelFaults, NoAtTheTemperatureFactorEndsTheEvaluation) {
  TestConsole t;
  RunData data = preparedRun(Entries{.airTempC = -300}, t.console.faults());
  t.host.answers.push_back(BoxAnswer::yes);
  t.host.answers.push_back(BoxAnswer::no);
  EXPECT_THROW(rungeKuttaStep(data, t.console.faults()), RunEnded);
  expectBoxes(t, 194, 2);  // ended in the second stage
  EXPECT_EQ(data.stageIndex, 2);
}

TEST(ModelFaults, HeightBeyondTheAtmosphereFaultsAtTheDrag) {
  // D = (T - 0.006328 ys) / T turns negative above T / 0.006328, about 45,536 m.
  struct Case { float ys; bool faults; };
  for (const Case c : {Case{45500, false}, Case{45600, true}, Case{1e6f, true}}) {
    TestConsole t;
    RunData data = preparedRun(Entries{.humidity = 0}, t.console.faults());
    data.us = 700;
    data.ys = c.ys;
    computeDerivatives(data, t.console.faults());
    expectBoxes(t, 197, c.faults ? 1 : 0);
    if (c.faults) {
      EXPECT_EQ(data.dudx, 0) << c.ys;
      EXPECT_LT(data.dpdx, 0) << "the evaluation goes on";
    } else {
      EXPECT_LT(data.dudx, 0) << c.ys;
    }
  }
}

TEST(ModelFaults, NoAtTheDragEndsTheEvaluation) {
  TestConsole t;
  t.host.answers.push_back(BoxAnswer::no);
  RunData data = preparedRun(Entries{}, t.console.faults());
  data.us = 700;
  data.ys = 50000;
  EXPECT_THROW(computeDerivatives(data, t.console.faults()), RunEnded);
  expectBoxes(t, 197, 1);
  EXPECT_EQ(data.dpdx, 0);  // never reached
}

}  // namespace
}  // namespace fragtraj

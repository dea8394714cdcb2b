// The accurate flight against closed forms: the vacuum parabola, the fall
// at the terminal speed, the landings at the launch point, and its ends.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "flight/accurate_flight.h"

namespace fragtraj::flight {
namespace {

constexpr double g = 9.80665;

// Propellant at the standard 21 °C leaves the speed as entered.
EntryValues entries(float height, float angle, float speed, float form = 0, float rangeWind = 0,
                    float crossWind = 0) {
  return {5, height, angle, speed, 15, 21, 760, 0.5f, form, 0.01f, 7800, rangeWind, crossWind, 0.1f};
}

void expectRelative(double actual, double expected, double tolerance, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::max(std::fabs(expected), 1.0))
      << what << ": " << actual << " against " << expected;
}

TEST(AccurateFlight, VacuumFlightsFollowTheParabola) {
  for (const float height : {0.0f, 10.0f, 100.0f})
    for (const float angle : {-60.0f, 0.0f, 30.0f, 45.0f, 89.9f, 90.0f}) {
      SCOPED_TRACE(testing::Message() << "height " << height << ", angle " << angle);
      const double v = 300;
      const double theta = angle * std::numbers::pi / 180;
      const double up = angle == 90 ? v : v * std::sin(theta);
      const double along = angle == 90 ? 0 : v * std::cos(theta);
      // At the ground itself a throw that does not climb lands where it starts.
      const bool atOnce = height == 0 && up <= 0;
      const double time = atOnce ? 0 : (up + std::sqrt(up * up + 2 * g * height)) / g;
      const AccurateOutcome out = flyAccurate(entries(height, angle, 300));
      ASSERT_TRUE(out.landed);
      EXPECT_EQ(out.check.status, CheckStatus::ok) << out.check.notes;
      EXPECT_EQ(out.landedAtLaunch, atOnce);
      expectRelative(out.values.timeOfFlight, time, 1e-9, "time");
      expectRelative(out.values.range, 5 + along * time, 1e-9, "range");
      expectRelative(out.values.terminalSpeed, atOnce ? v : std::sqrt(v * v + 2 * g * height), 1e-9,
                     "speed");
      const double top = up > 0 ? height + up * up / (2 * g) : height;
      expectRelative(out.values.vertexY, top, 1e-9, "vertex");
      EXPECT_EQ(out.values.yAtRange, 0);
    }
}

TEST(AccurateFlight, WindCarriesTheVacuumPathOverTheGround) {
  // Through still air the launch is the ground velocity less the wind; over
  // the ground the wind adds back: the vacuum path is the windless one.
  const AccurateOutcome out = flyAccurate(entries(10, 30, 200, 0, 7, -4));
  const double up = 100, along = 200 * std::cos(std::numbers::pi / 6);
  const double time = (up + std::sqrt(up * up + 2 * g * 10)) / g;
  expectRelative(out.values.timeOfFlight, time, 1e-9, "time");
  expectRelative(out.values.range, 5 + along * time, 1e-9, "range");
  EXPECT_NEAR(out.values.deflection, 0, 1e-9);
  expectRelative(out.values.impactSpeed, std::sqrt(200.0 * 200 + 2 * g * 10), 1e-9, "impact speed");
  // Through the air the fragment moves at the launch speed less the wind.
  const double airAlong = along - 7;
  const double down = std::sqrt(up * up + 2 * g * 10);
  expectRelative(out.values.terminalSpeed, std::sqrt(airAlong * airAlong + 16 + down * down), 1e-9,
                 "terminal speed");
}

TEST(AccurateFlight, ALongFallEndsAtTheTerminalSpeed) {
  // A light fragment falls 100 m at its terminal speed, c·v² = g, c the drag
  // at the ground's density (dry air at the standard 15 °C and 760 mm Hg: no
  // temperature factor). It lags the speed of the denser air below it by the
  // few centimetres it takes to settle: a millionth of it.
  const EntryValues e{0, 100, -90, 1, 15, 21, 760, 0, 100, 1e-6f, 2700, 0, 0, 0.1f};
  const AccurateOutcome out = flyAccurate(e);
  ASSERT_TRUE(out.landed);
  const double c = out.values.ballisticCoefficient * 2.7189e-4;
  expectRelative(out.values.terminalSpeed, std::sqrt(g / c), 1e-5, "terminal speed");
  EXPECT_NEAR(out.values.terminalAngle, -90, 1e-9);
  EXPECT_NEAR(out.values.range, 0, 1e-9);
}

TEST(AccurateFlight, LaunchesFromTheGroundThatDoNotClimbLandAtOnce) {
  for (const float angle : {-90.0f, -30.0f, 0.0f}) {
    const AccurateOutcome out = flyAccurate(entries(0, angle, 100, 0.5f, 3, 2));
    EXPECT_TRUE(out.landed && out.landedAtLaunch) << angle;
    EXPECT_EQ(out.values.timeOfFlight, 0);
    EXPECT_EQ(out.values.range, 5);
    EXPECT_EQ(out.steps.accepted, 0);
    EXPECT_EQ(out.check.status, CheckStatus::ok);
  }
}

TEST(AccurateFlight, ShortAndSteepFlightsLandWhereThePathMeetsTheGround) {
  // Within 10 m, straight down, a slow drop from 1 m: each lands.
  for (const EntryValues& e : {entries(1, -89, 2, 0.6f), entries(1, 80, 3, 0.6f),
                               entries(0.01f, 10, 0.5f, 0.6f), entries(50, -90, 20, 0.6f, 5, 5)}) {
    const AccurateOutcome out = flyAccurate(e);
    EXPECT_TRUE(out.landed);
    EXPECT_EQ(out.check.status, CheckStatus::ok) << out.check.notes;
    EXPECT_GT(out.values.timeOfFlight, 0);
    EXPECT_LT(out.values.terminalAngle, 0);
  }
}

TEST(AccurateFlight, AStepBoundShortOfTheLandingLeavesItUnconverged) {
  AccurateOptions options;
  options.maxSteps = 5;
  const AccurateOutcome out = flyAccurate(entries(10, 45, 800, 0.6f), options);
  EXPECT_FALSE(out.landed);
  EXPECT_EQ(out.check.status, CheckStatus::unconverged);
  EXPECT_NE(out.check.notes.find("step bound of 5 steps"), std::string::npos) << out.check.notes;
  EXPECT_EQ(out.steps.accepted + out.steps.rejected, 5);
}

TEST(AccurateFlight, CountsItsStepsAndEvaluations) {
  const AccurateOutcome out = flyAccurate(entries(0, 45, 800, 0.6f));
  EXPECT_GT(out.steps.accepted, 10);
  // Six stages a try of the pair, and the derivative at the start.
  EXPECT_EQ(out.steps.evaluations, 1 + 6 * (out.steps.accepted + out.steps.rejected));
}

TEST(AccurateFlight, NonPhysicalEntriesAreNotFlown) {
  EntryValues e = entries(0, 45, 100, 0.6f);
  e[9] = -0.01f;  // a negative mass
  const AccurateOutcome out = flyAccurate(e);
  EXPECT_FALSE(out.landed);
  EXPECT_EQ(out.check.status, CheckStatus::implausible);
}

// Sees each accepted step's span: they follow each other, the last ends at
// the landing, and the dense output inside a span lies between its ends.
class SpanLog final : public PathObserver {
 public:
  void afterStep(const StepSpan& span, long step) override {
    EXPECT_EQ(step, ++steps);
    EXPECT_EQ(span.startTime(), end);
    const PathPoint middle = span.at((span.startTime() + span.endTime()) / 2);
    EXPECT_GT(middle.t, span.startTime());
    end = span.endTime();
    last = span.at(end);
  }
  long steps = 0;
  double end = 0;
  PathPoint last;
};

TEST(AccurateFlight, AnObserverSeesEveryAcceptedStepUpToTheLanding) {
  SpanLog log;
  AccurateOptions options;
  options.observer = &log;
  const AccurateOutcome out = flyAccurate(entries(2, 20, 150, 0.6f, 4, 3), options);
  EXPECT_EQ(log.steps, out.steps.accepted);
  EXPECT_EQ(log.end, out.values.timeOfFlight);
  EXPECT_NEAR(log.last.y, 0, 1e-9);
  EXPECT_DOUBLE_EQ(log.last.x, out.values.range);
  EXPECT_DOUBLE_EQ(log.last.z, out.values.deflection);
}

// A drag factor of 2 at every Mach number is twice the form coefficient,
// whose ballistic coefficient doubles exactly.
class TwiceTheDrag final : public MachDrag {
 public:
  double factor(double) const override { return 2; }
};

TEST(AccurateFlight, ADragFactorByMachScalesTheDrag) {
  TwiceTheDrag twice;
  AccurateOptions options;
  options.machDrag = &twice;
  const AccurateOutcome scaled = flyAccurate(entries(2, 20, 150, 0.3f), options);
  const AccurateOutcome doubled = flyAccurate(entries(2, 20, 150, 0.6f));
  EXPECT_EQ(scaled.values.range, doubled.values.range);
  EXPECT_EQ(scaled.values.timeOfFlight, doubled.values.timeOfFlight);
}

TEST(AccurateFlight, TheSpeedOfSoundFollowsTheVirtualTemperature) {
  Forces forces;
  forces.virtualTempK = 288.15;
  EXPECT_NEAR(forces.speedOfSound(0), 340.3, 0.1);
  EXPECT_NEAR(forces.speedOfSound(1000), std::sqrt(1.4 * 287.05 * (288.15 - 6.328)), 1e-9);
  EXPECT_EQ(forces.densityFactor(288.15 / temperatureLapse + 1), 0);  // above the air's top
}

}  // namespace
}  // namespace fragtraj::flight

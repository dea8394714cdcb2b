// The right-hand sides against their closed forms at chosen stage states.
#include "model/equations_of_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model_fixture.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::bits;
using testing::Entries;
using testing::preparedRun;
using testing::TestConsole;

// Standard air: 15 degrees, dry, 760 mm, so virtualTempK is standardTempK.
RunData standardAir(float ballisticCoefficient, float us, float ps, float ys, FaultState& faults) {
  // The fields are overwritten after the run is prepared, so each test sets the stage state
  // directly and the rest stays as preparation left it.
  RunData data = preparedRun(Entries{.humidity = 0}, faults);
  data.ballisticCoefficient = ballisticCoefficient;
  data.us = us;
  data.ps = ps;
  data.ys = ys;
  return data;
}

// With ps = 0 the root is exactly 1, so v must equal us to the last bit. The values 1e-20 and 3e38
// are there because their squares lose digits or overflow in a float, which would show if v were
// built from a float square of us.
TEST(ComputeDerivatives, LevelPathGivesTheSpeedItself) {
  for (const float us : {800.0f, -800.0f, 1e-20f, 3e38f, 0.1f}) {
    TestConsole t;
    RunData data = standardAir(39, us, 0, 0, t.console.faults());
    computeDerivatives(data, t.console.faults());
    EXPECT_EQ(bits(data.v), bits(us)) << us;
    EXPECT_EQ(bits(data.dydx), bits(0.0f));
    EXPECT_EQ(bits(data.dtdx), bits(1.0f / us));
  }
}

TEST(ComputeDerivatives, StandardAirAtGroundLevel) {
  TestConsole t;
  RunData data = standardAir(39.157394f, 700, 0.75f, 0, t.console.faults());
  // Checks the premise of the test: equal temperatures make the temperature factor exactly 1
  // below.
  EXPECT_EQ(bits(data.virtualTempK), bits(288.15f));
  computeDerivatives(data, t.console.faults());
  EXPECT_EQ(bits(data.temperatureFactor), bits(1.0f));
  EXPECT_EQ(bits(data.v), bits(875.0f));  // 700 * sqrt(1 + 0.5625) = 700 * 1.25
  // D = 1 exactly, so dudx = -BC * 2.7189e-4 * v up to the extended roundings.
  const long double drag =
      -static_cast<long double>(39.157394f) * static_cast<long double>(2.7189) * 1e-4L * 875.0L;
  EXPECT_EQ(bits(data.dudx), bits(static_cast<float>(drag)));
  // A plain number worked out apart from the formula above, so a wrong constant copied into both
  // places still shows.
  EXPECT_NEAR(data.dudx, -9.31569, 1e-5);
  const long double gravity = static_cast<long double>(-9.80665) / 490000.0L;
  EXPECT_EQ(bits(data.dpdx), bits(static_cast<float>(gravity)));
  EXPECT_EQ(bits(data.dydx), bits(0.75f));
  EXPECT_EQ(t.host.boxes.size(), 0u);
}

TEST(ComputeDerivatives, DensityFallsWithHeight) {
  TestConsole t;
  RunData data = standardAir(39, 700, 0, 10000, t.console.faults());
  computeDerivatives(data, t.console.faults());
  // The ratio is 0.7804 and its 4.4th power about 0.336, so the slope shrinks from about -7.42 at
  // ground level to about -2.49. The comparison allows a relative 1e-6, since this calculation
  // rounds differently from the one under test.
  const long double ratio = (288.15L - 0.006328L * 10000) / 288.15L;  // about 0.78
  const long double expected = -39.0L * std::pow(ratio, 4.4L) * 2.7189e-4L * 700;
  EXPECT_NEAR(data.dudx, expected, std::fabs(expected) * 1e-6L);
}

TEST(ComputeDerivatives, NegativeSpeedKeepsItsSignThroughVSquaredOverV) {
  TestConsole t;
  RunData data = standardAir(39, -700, 0.75f, 0, t.console.faults());
  computeDerivatives(data, t.console.faults());
  // Both us and v are negative, and v * v / v gives -875 again; times the negative drag factor,
  // the slope turns positive. A form using the size of v would fail the next check.
  EXPECT_EQ(data.v, -875.0f);
  EXPECT_GT(data.dudx, 0);  // the drag still opposes the motion
}

TEST(ComputeDerivatives, NoDragLeavesOnlyGravity) {
  TestConsole t;
  RunData data = standardAir(0, 700, 0.75f, 0, t.console.faults());
  computeDerivatives(data, t.console.faults());
  // Compared by bits because -0.0 == 0.0 holds for an ordinary comparison and would hide a lost
  // sign.
  EXPECT_EQ(bits(data.dudx), bits(-0.0f));  // -0 times positive factors
  EXPECT_LT(data.dpdx, 0);
}

TEST(ComputeDerivatives, ZeroSpeedGivesNotANumberAndInfinitiesWithoutFault) {
  TestConsole t;
  RunData data = standardAir(39, 0, 0.75f, 0, t.console.faults());
  computeDerivatives(data, t.console.faults());
  EXPECT_EQ(bits(data.v), bits(0.0f));
  EXPECT_TRUE(std::isnan(data.dudx));  // 0 / 0
  EXPECT_EQ(data.dpdx, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(data.dtdx, std::numeric_limits<float>::infinity());
  // Of the slopes, dtdx is the one to tell the two zeros apart: it divides by us itself, while
  // dpdx divides by its square, which is +0 either way.
  data.us = -0.0f;
  computeDerivatives(data, t.console.faults());
  EXPECT_EQ(data.dtdx, -std::numeric_limits<float>::infinity());
  // Comes after both calls, so it covers +0 and -0 alike.
  EXPECT_EQ(t.host.boxes.size(), 0u);
}

TEST(ComputeDerivatives, NegativeZeroVirtualTemperatureGivesAPositiveZeroFactor) {
  // The quotient is -infinity (fault); a quotient of -0 (infinite virtual
  // temperature below zero) is no fault and its half power is +0.
  TestConsole t;
  RunData data = standardAir(39, 700, 0, 0, t.console.faults());
  // 288.15 divided by -infinity is -0. An IEEE square root of -0 is -0, while the power 0.5 gives
  // +0, so a version that takes a root has to turn the sign to pass the bit comparison below.
  data.virtualTempK = -std::numeric_limits<float>::infinity();
  computeDerivatives(data, t.console.faults());
  EXPECT_EQ(bits(data.temperatureFactor), bits(0.0f));
  EXPECT_EQ(t.host.boxes.size(), 0u);
}

}  // namespace
}  // namespace fragtraj

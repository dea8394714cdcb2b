// The run's floating-point environment.
#include "model/floating_point.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

namespace fragtraj {
namespace {

// Checks the set-up twice over: by the settings read back, then by arithmetic whose results show
// them. The first test spoils the rounding mode beforehand, in a thread of its own because the
// mode belongs to the thread and must not leak into other tests.
TEST(FloatingPoint, RoundsToNearestMasksEverythingAndUsesSixtyFourBits) {
  std::thread([] {
    std::fesetround(FE_UPWARD);
    setUpFloatingPoint();
    const FloatingPointEnvironment environment = readFloatingPoint();
    EXPECT_TRUE(environment.roundsToNearest);
    EXPECT_TRUE(environment.allExceptionsMasked);
    EXPECT_TRUE(environment.extendedSignificand64);
  }).join();
}

TEST(FloatingPoint, ExtendedArithmeticKeepsSixtyFourBitsAndMaskedFaultsGiveInfinities) {
  setUpFloatingPoint();
  // 1 + 2^-63 is exact only with a 64-bit significand.
  volatile long double one = 1.0L;
  // volatile puts the sum off to run time, where the environment set above applies.
  volatile long double tiny = std::ldexp(1.0L, -63);
  EXPECT_NE(one + tiny, one);
  volatile float zero = 0.0f;
  EXPECT_EQ(1.0f / zero, std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(zero / zero));
  // Halves go to the even neighbour.
  volatile double half = 0.5;
  // 2.5 gives 2 where rounding halves up would give 3.
  EXPECT_EQ(std::nearbyint(half + 2.0), 2.0);
  EXPECT_EQ(std::nearbyint(half + 3.0), 4.0);
}

}  // namespace
}  // namespace fragtraj

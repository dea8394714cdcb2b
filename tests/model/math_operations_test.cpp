// The maths operations: their results, and exactly which arguments fault.
#include "model/math_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::TestConsole;

constexpr long double nanL = std::numeric_limits<long double>::quiet_NaN();
constexpr long double infL = std::numeric_limits<long double>::infinity();

// Fault 5 is the one the model tests see as "Illegal function call". The table pairs negative
// bases with whole and fractional exponents, so neither the base's sign nor the exponent alone
// decides the fault.
TEST(MathPower, NegativeBaseFaultsOnlyForAnExponentThatIsNotWhole) {
  struct Case { long double base, exponent; bool faults; long double result; };
  const Case cases[] = {
      {-8.0L, 1.0L / 3.0L, true, 0.0L},
      {-1e-30L, 0.5L, true, 0.0L},
      {-2.0L, 4.4L, true, 0.0L},
      {-2.0L, nanL, true, 0.0L},    // a not-a-number exponent is not whole
      {-2.0L, 2.0L, false, 4.0L},
      {-2.0L, 3.0L, false, -8.0L},
      {-2.0L, -2.0L, false, 0.25L},
      {-2.0L, infL, false, infL},   // an infinity counts as whole
      {-0.0L, 0.5L, false, 0.0L},   // a negative zero is not negative
      {-0.0L, 1.0L / 3.0L, false, 0.0L},
      {8.0L, 1.0L / 3.0L, false, 2.0L},
      {4.0L, 0.5L, false, 2.0L},
      {10.0L, 2.0L, false, 100.0L},
  };
  for (const Case& c : cases) {
    // Each case gets its own console, so a fault left pending by one case cannot be counted
    // against the next.
    TestConsole t;
    const long double result = mathPower(c.base, c.exponent, t.console.faults());
    EXPECT_EQ(t.console.faults().pendingFault(), c.faults ? 5u : 0u) << c.base << " ^ " << c.exponent;
    EXPECT_EQ(result, c.result) << c.base << " ^ " << c.exponent;
    if (c.faults) {
      // The comparison above takes 0 and -0 as equal, so the sign of the fault value needs a check
      // of its own.
      EXPECT_FALSE(std::signbit(result)) << "the fault value is +0";
    }
  }
}

// -nanL carries a set sign bit but does not compare below zero. It must therefore pass even with
// fractional exponents such as 0.5, where a real negative base faults.
TEST(MathPower, NotANumberBaseGivesNotANumberWithoutFault) {
  for (const long double exponent : {0.5L, 2.0L, 4.4L, 1.0L / 3.0L, -4.0L}) {
    TestConsole t;
    EXPECT_TRUE(std::isnan(mathPower(-nanL, exponent, t.console.faults()))) << exponent;
    EXPECT_TRUE(std::isnan(mathPower(nanL, exponent, t.console.faults()))) << exponent;
    EXPECT_EQ(t.console.faults().pendingFault(), 0u);
  }
}

TEST(MathSqrt, NegativeFaultsNegativeZeroAndNotANumberPassThrough) {
  {
    TestConsole t;
    // Comparing the bits with 0 demands +0; a plain == would also accept -0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(mathSqrt(-1e-300, t.console.faults())), 0u);
    EXPECT_EQ(t.console.faults().pendingFault(), 5u);
  }
  {
    TestConsole t;
    FaultState& faults = t.console.faults();
    const double negativeZero = mathSqrt(-0.0, faults);
    // -0.0 is not less than 0, so it raises no fault, and the root keeps its sign.
    EXPECT_TRUE(negativeZero == 0 && std::signbit(negativeZero));
    EXPECT_TRUE(std::isnan(mathSqrt(std::nan(""), faults)));
    EXPECT_EQ(mathSqrt(2.25, faults), 1.5);
    EXPECT_EQ(mathSqrt(HUGE_VAL, faults), HUGE_VAL);
    EXPECT_EQ(faults.pendingFault(), 0u);
  }
}

// A not-a-number must fault like an overflow, although x > limit is false for it; a plain
// greater-than test would let it through.
TEST(MathExp, OverflowAboveTheLimitAndForNotANumber) {
  struct Case { double x; bool faults; };
  const double limit = 88.02969;
  const Case cases[] = {
      {limit, false},
      {std::nextafter(limit, HUGE_VAL), true},
      {static_cast<double>(88.02969f), true},  // the single nearest the limit lies above it
      {HUGE_VAL, true},
      {std::nan(""), true},
      {-HUGE_VAL, false},
      {1.0, false},
      {-1000.0, false},
  };
  for (const Case& c : cases) {
    TestConsole t;
    const double result = mathExp(c.x, t.console.faults());
    EXPECT_EQ(t.console.faults().pendingFault(), c.faults ? 6u : 0u) << c.x;
    // Results are compared exactly with std::exp. For -1000 and minus infinity that is 0 too, the
    // same as the fault value, so there the pending fault checked above is what tells the two
    // apart.
    EXPECT_EQ(result, c.faults ? 0.0 : std::exp(c.x)) << c.x;
  }
}

}  // namespace
}  // namespace fragtraj

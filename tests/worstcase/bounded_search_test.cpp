// Brent's bounded maximum and root finder on functions whose answers are known.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "worstcase/bounded_search.h"

namespace fragtraj {
namespace {

TEST(MaximizeInBracket, FindsTheMaximumWithinTheToleranceAndStaysInside) {
  struct Case {
    const char* what;
    double (*f)(double);
    double a, b, argmax;
  };
  const Case cases[] = {
      {"parabola", [](double x) { return -(x - 0.3) * (x - 0.3); }, 0, 1, 0.3},
      {"skewed", [](double x) { return x * std::exp(-x); }, 0, 5, 1},
      {"kink", [](double x) { return -std::fabs(x - 2.25); }, 2, 3, 2.25},
      {"rising to the end", [](double x) { return x; }, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int outside = 0;
    auto f = [&](double x) {
      if (x <= c.a || x >= c.b) ++outside;
      return c.f(x);
    };
    const SearchPoint best = maximizeInBracket(f, c.a, c.b, 1e-4);
    EXPECT_NEAR(best.x, c.argmax, 1e-4);
    EXPECT_EQ(best.value, c.f(best.x));
    EXPECT_EQ(outside, 0);
  }
}

// A function rounded to steps, like a range reported to 0.01 m: the answer
// is the best point run, never a worse one the search happened to end on.
TEST(MaximizeInBracket, OnAJitteryFunctionReturnsTheBestPointItRan) {
  double bestSeen = -INFINITY;
  auto f = [&](double x) {
    const double smooth = 100 - 40 * (x - 0.61) * (x - 0.61);
    const double jitter = 0.02 * std::sin(977 * x);
    const double value = std::floor((smooth + jitter) * 100 + 0.5) / 100;
    bestSeen = std::max(bestSeen, value);
    return value;
  };
  const SearchPoint best = maximizeInBracket(f, 0, 2, 1e-3);
  EXPECT_EQ(best.value, bestSeen);
  EXPECT_NEAR(best.x, 0.61, 0.05);
}

TEST(MaximizeInBracket, ZeroToleranceStillEnds) {
  const SearchPoint best = maximizeInBracket([](double x) { return -x * x; }, -1, 1, 0);
  EXPECT_NEAR(best.x, 0, 1e-9);
}

TEST(FindRootInBracket, FindsTheRootToTheValueTolerance) {
  struct Case {
    const char* what;
    double (*f)(double);
    double a, b;
  };
  const Case cases[] = {
      {"cube", [](double x) { return x * x * x - 2; }, 0, 3},
      {"falling", [](double x) { return std::exp(-x) - 0.25; }, 0, 10},
      {"flat then steep", [](double x) { return std::pow(x, 9) - 0.5; }, 0, 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int runs = 0, outside = 0;
    auto f = [&](double x) {
      ++runs;
      if (x < c.a || x > c.b) ++outside;
      return c.f(x);
    };
    const SearchPoint root = findRootInBracket(f, c.a, c.f(c.a), c.b, c.f(c.b), 1e-9, 0, 1e-15);
    EXPECT_LE(std::fabs(root.value), 1e-9);
    EXPECT_EQ(root.value, c.f(root.x));
    EXPECT_EQ(outside, 0);
    EXPECT_LT(runs, 60);  // bisection alone would need about 30
  }
}

TEST(FindRootInBracket, AJumpOverZeroEndsAtTheNarrowestBracket) {
  // No x gives |f| <= 0.01: the search closes in on the jump at 0.4 and
  // returns the point nearest zero that it ran, just short of the jump.
  auto f = [](double x) { return x < 0.4 ? x - 0.45 : x + 0.1; };
  const SearchPoint root = findRootInBracket(f, 0, f(0), 1, f(1), 0.01, 1e-9);
  EXPECT_NEAR(root.x, 0.4, 1e-8);
  EXPECT_LT(root.x, 0.4);
  EXPECT_NEAR(root.value, -0.05, 1e-8);
}

TEST(FindRootInBracket, AnEndThatMeetsTheToleranceIsTheAnswer) {
  int runs = 0;
  auto f = [&](double x) {
    ++runs;
    return x - 1;
  };
  const SearchPoint root = findRootInBracket(f, 1, 0, 5, 4, 1e-6, 0);
  EXPECT_EQ(root.x, 1);
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace fragtraj

// The samplers against their distribution functions, the Poisson intervals
// against published values, and the wind's sign conventions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "field/field_description.h"
#include "field/fragment_draw.h"
#include "field/poisson_interval.h"

namespace fragtraj::field {
namespace {

// Above a least mass FROM the law's share is 1 − exp(−(√(m/mu) − √(from/mu))).
TEST(Mott, SamplerPassesKolmogorovSmirnovAgainstOneMinusExpOfRootMassOverMu) {
  constexpr double mu = 0.002;
  constexpr std::size_t n = 20000;
  for (const double from : {0.0, 0.001}) {
    std::vector<double> masses;
    for (std::uint64_t i = 0; i < n; ++i)
      masses.push_back(sample(Mott{mu, from}, fragmentWords(7, i, DrawnQuantity::mass)));
    std::sort(masses.begin(), masses.end());
    EXPECT_GE(masses.front(), from);
    double d = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double f = 1 - std::exp(-(std::sqrt(masses[i] / mu) - std::sqrt(from / mu)));
      d = std::max({d, f - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - f});
    }
    // 1.628/√n is the Kolmogorov distribution's 1 % critical value.
    EXPECT_LT(d, 1.628 / std::sqrt(static_cast<double>(n))) << "from " << from;
    if (from == 0) {
      // The mean mass of Mott's law is 2·mu.
      double sum = 0;
      for (const double m : masses) sum += m;
      EXPECT_NEAR(sum / n, 2 * mu, 0.05 * mu);
    }
  }
}

TEST(BinTable, PicksBinsInProportionToTheirCountsAndNeverAnEmptyOne) {
  const BinTable table{{{0, 1, 1}, {1, 2, 3}, {2, 3, 0}, {3, 4, 6}}, 10, false};
  constexpr std::size_t n = 10000;
  std::array<double, 4> seen{};
  for (std::uint64_t i = 0; i < n; ++i) {
    const double m = sample(table, fragmentWords(3, i, DrawnQuantity::mass));
    ASSERT_GT(m, 0);
    ASSERT_LT(m, 4);
    seen[static_cast<std::size_t>(m)] += 1;
  }
  EXPECT_EQ(seen[2], 0);
  const double expected[] = {1000, 3000, 6000};
  const double observed[] = {seen[0], seen[1], seen[3]};
  double chi2 = 0;
  for (int k = 0; k < 3; ++k) chi2 += std::pow(observed[k] - expected[k], 2) / expected[k];
  EXPECT_LT(chi2, chiSquareQuantile(0.999, 2));
}

TEST(Draws, DependOnSeedIndexAndQuantityOnly) {
  const RandomWords a = fragmentWords(1, 5, DrawnQuantity::speed);
  const RandomWords again = fragmentWords(1, 5, DrawnQuantity::speed);
  EXPECT_EQ(a.first, again.first);
  EXPECT_EQ(a.second, again.second);
  for (const RandomWords other : {fragmentWords(2, 5, DrawnQuantity::speed),
                                  fragmentWords(1, 6, DrawnQuantity::speed),
                                  fragmentWords(1, 5, DrawnQuantity::mass),
                                  fragmentWords(1, 5 + (std::uint64_t{1} << 32), DrawnQuantity::speed)})
    EXPECT_NE(a.first, other.first);
}

// A normal for speed or form coefficient is truncated at zero: a draw at or
// below zero is replaced by the draw of the next counter word, and only
// those; the values left are the normal's above zero, in its proportions.
TEST(Draws, APositiveQuantitysNormalIsDrawnAgainAtOrBelowZero) {
  const FieldDescription description = parseFieldDescription(nlohmann::json::parse(R"({
    "mass": {"fixed": 0.01}, "speed": {"normal": {"mean": 50, "sd": 100}},
    "elevation": {"fixed": 10}, "form_coefficient": {"normal": {"mean": 0.2, "sd": 0.4}},
    "fragments_real": 1, "fragments_flown": 1, "seed": 3, "rings": {"width": 10, "to": 100}})"));
  const std::size_t speedEntry = *entryIndex("speed");
  const std::size_t formEntry = *entryIndex("form_coefficient");
  const int count = 20000;
  std::uint32_t drawnAgain = 0;
  int below60 = 0;
  for (int i = 0; i < count; ++i) {
    const FragmentDraw f = drawFragment(description, static_cast<std::uint64_t>(i));
    ASSERT_GT(f.entries[speedEntry], 0) << i;
    ASSERT_GT(f.entries[formEntry], 0) << i;
    drawnAgain += f.drawnAgain;
    // The first draw stands whenever it is above zero.
    const double first = sample(description.speed, fragmentWords(3, i, DrawnQuantity::speed));
    if (static_cast<float>(first) > 0) {
      EXPECT_EQ(f.entries[speedEntry], static_cast<float>(first));
    }
    if (f.entries[speedEntry] < 60) ++below60;
  }
  // P(v <= 0) = Φ(-0.5) = 0.3085 and P(f <= 0) = Φ(-0.5): each value is drawn
  // again 0.3085 / 0.6915 = 0.446 times on average.
  EXPECT_NEAR(drawnAgain / (2.0 * count), 0.446, 0.02);
  // Truncated: P(v < 60 | v > 0) = (Φ(0.1) − Φ(−0.5)) / Φ(0.5) = 0.2313 / 0.6915.
  EXPECT_NEAR(below60 / static_cast<double>(count), 0.3345, 0.012);
}

TEST(PoissonInterval, MatchesTheExactIntervalsOfTheTables) {
  struct Case { std::uint64_t k; double low, high; };
  // Garwood's 95 % intervals, as printed to four significant figures.
  const Case cases[] = {{0, 0, 3.689}, {1, 0.02532, 5.572}, {2, 0.2422, 7.225},
                        {10, 4.795, 18.39}, {100, 81.36, 121.6}};
  for (const Case& c : cases) {
    const PoissonInterval i = poissonInterval(c.k);
    EXPECT_NEAR(i.low, c.low, 1e-3 * c.low + 1e-12) << c.k;
    EXPECT_NEAR(i.high, c.high, 1e-3 * c.high) << c.k;
  }
  EXPECT_NEAR(chiSquareQuantile(0.95, 10), 18.307, 1e-3);
  EXPECT_NEAR(chiSquareQuantile(0.999, 2), 13.816, 1e-3);
  EXPECT_NEAR(chiSquareCdf(3.841, 1), 0.95, 1e-4);
}

TEST(Wind, FromTheWestIsATailWindEastwardsAndBlowsFromLeftToRightNorthwards) {
  struct Case { double from, azimuth, range, cross; };
  const Case cases[] = {
      {270, 90, 3, 0},    // from the west, firing east: tail wind
      {270, 270, -3, 0},  // firing west: head wind
      {270, 0, 0, 3},     // firing north: blows towards the right (east)
      {270, 180, 0, -3},  // firing south: blows towards the left (east)
      {0, 90, 0, 3},      // from the north, firing east: towards the right (south)
  };
  for (const Case& c : cases) {
    const WindComponents w = windFor(3, c.from, c.azimuth);
    EXPECT_NEAR(w.range, c.range, 1e-12) << c.from << " " << c.azimuth;
    EXPECT_NEAR(w.cross, c.cross, 1e-12) << c.from << " " << c.azimuth;
  }
  EXPECT_FALSE(std::signbit(windFor(0, 0, 300).cross));  // a calm is +0
}

}  // namespace
}  // namespace fragtraj::field

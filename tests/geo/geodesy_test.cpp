// Arcs on the ellipsoid: where their points lie, and that neighbours meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "geo/geodesy.h"

namespace fragtraj::geo {
namespace {

// One fixed centre for the arc tests. The two ends of an arc are compared with it by bit pattern,
// so every call has to start from exactly these coordinates.
constexpr LonLat site{13.6, 52.1};

// Equality by bit pattern, with no tolerance: a difference in the last bit, or 0.0 against -0.0,
// counts as two points. Cells drawn side by side share an edge without a gap or overlap only if
// both compute the very same numbers.
bool samePoint(LonLat a, LonLat b) {
  return std::bit_cast<std::uint64_t>(a.longitude) == std::bit_cast<std::uint64_t>(b.longitude) &&
         std::bit_cast<std::uint64_t>(a.latitude) == std::bit_cast<std::uint64_t>(b.latitude);
}

TEST(ArcPoints, AnArcBackwardsIsTheSamePointsSoCellsThatShareItMeet) {
  const std::vector<LonLat> forwards = arcPoints(site, 1234.5, 22.5, 67.5);
  std::vector<LonLat> backwards = arcPoints(site, 1234.5, 67.5, 22.5);
  std::reverse(backwards.begin(), backwards.end());
  // Has to stop the test on a mismatch, because std::equal below is given no end for the second
  // range and would read past a shorter one.
  ASSERT_EQ(forwards.size(), backwards.size());
  EXPECT_TRUE(std::equal(forwards.begin(), forwards.end(), backwards.begin(), samePoint));
  // The ends at the azimuths asked for, as the radial edges of the cells beside them have them.
  EXPECT_TRUE(samePoint(forwards.front(), destination(site, 22.5, 1234.5)));
  EXPECT_TRUE(samePoint(forwards.back(), destination(site, 67.5, 1234.5)));
  for (const LonLat point : forwards) EXPECT_NEAR(inverse(site, point).distance, 1234.5, 1e-6);
}

TEST(ArcPoints, AsFewChordsAsKeepTheCircleWithinTheTolerance) {
  for (const double radius : {0.05, 1.0, 10.0, 2000.0, 150000.0}) {
    const std::vector<LonLat> points = arcPoints(site, radius, 0, 360);
    // A chord spanning twice the angle h strays from the circle by radius * (1 - cos h), and n
    // chords give h = pi / n. With a tolerance of a hundredth of the radius, acos(0.99) is 0.1415,
    // so 22.2, in practice 23 chords, are needed.
    const double fewest = std::numbers::pi / std::acos(1 - circleToleranceM / radius);
    const double chords = static_cast<double>(points.size() - 1);
    EXPECT_GE(chords, radius > circleToleranceM ? fewest : 3) << radius;
    // With 3.0 as its first argument, std::max returns 3 even when the tolerance exceeds twice the
    // radius and acos yields not-a-number.
    EXPECT_LE(chords, std::max(3.0, 1.2 * fewest + 1)) << radius;
  }
}

TEST(Geodesy, DestinationAndInverseAgreeAcrossTheAntimeridianUnrolled) {
  // At this latitude 1000 m is about 0.0094 degrees of longitude, so the point lands near 180.008,
  // just over the line.
  const LonLat east = destination({179.999, -17.8}, 90, 1000);
  EXPECT_GT(east.longitude, 180);  // unrolled, not wrapped to -180
  const Geodesic back = inverse({179.999, -17.8}, east);
  EXPECT_NEAR(back.distance, 1000, 1e-6);
  EXPECT_NEAR(back.azimuthDeg, 90, 1e-9);
}

}  // namespace
}  // namespace fragtraj::geo

// Firing-site conditions and the launch state against independent
// extended-precision evaluations of the same formulas and the figures they give.
#include "model/site_conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "model/extended_constants.h"
#include "model_fixture.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::bits;
using testing::Entries;
using testing::preparedRun;
using testing::TestConsole;

constexpr float inf = std::numeric_limits<float>::infinity();

// The single nearest to an exact value known to about 1e-15 (relative), checked
// to lie far enough from a midpoint between singles for that to decide it.
float nearestSingle(long double exact) {
  const float below = static_cast<float>(exact * (1.0L - 1e-12L));
  const float above = static_cast<float>(exact * (1.0L + 1e-12L));
  EXPECT_EQ(bits(below), bits(above)) << "too close to a midpoint: " << static_cast<double>(exact);
  return static_cast<float>(exact);
}

long double wide(double constant) { return static_cast<long double>(constant); }

struct Significand { std::uint64_t mantissa; std::uint16_t signAndExponent; };
Significand parts(long double value) {
  Significand s{};
  std::memcpy(&s.mantissa, &value, 8);
  std::memcpy(&s.signAndExponent, reinterpret_cast<const char*>(&value) + 8, 2);
  return s;
}

TEST(ExtendedConstants, ThirdAndSixthAreTheNearestExtendedValuesJustAbove) {
  const Significand third = parts(oneThird), sixth = parts(oneSixth);
  EXPECT_EQ(third.mantissa, 0xAAAAAAAAAAAAAAABu);
  EXPECT_EQ(third.signAndExponent, 0x3FFD);  // 2^-2 <= 1/3 < 2^-1
  EXPECT_EQ(sixth.mantissa, 0xAAAAAAAAAAAAAAABu);
  EXPECT_EQ(sixth.signAndExponent, 0x3FFC);
  EXPECT_NE(oneThird, static_cast<long double>(1.0 / 3.0));
}

// Vapour pressure as the band formula gives it, evaluated in extended.
long double bandPressure(float humidity, float kelvin, double scale, double reference) {
  return humidity * wide(7.50187) * std::exp(wide(scale) * (1.0L - wide(reference) / kelvin));
}

TEST(SiteConditions, TemperatureBandsAndTheirLimits) {
  enum Band { neither, warm, cold };
  struct Case { float airTempC; Band band; float kelvinIfLimit; };
  const Case cases[] = {
      {0.0f, neither, 273.15f},     // T is the cold band's upper limit
      {0.01f, neither, 273.16f},    // T is the warm band's lower limit
      {-18.0f, neither, 255.15f},   // T is the cold band's lower limit
      {54.0f, warm, 327.15f},       // T is the warm band's upper limit, inside
      {54.01f, neither, 0},
      {-40.0f, neither, 0},
      {0.02f, warm, 0},
      {15.0f, warm, 0},
      {-0.01f, cold, 0},
      {-17.99f, cold, 0},
  };
  for (const Case& c : cases) {
    TestConsole t;
    const RunData data = preparedRun(Entries{.airTempC = c.airTempC, .humidity = 0.5f},
                                     t.console.faults());
    const float kelvin = data.airTempK;
    if (c.kelvinIfLimit != 0) {
      EXPECT_EQ(bits(kelvin), bits(c.kelvinIfLimit)) << c.airTempC;
    }
    const long double warmValue = bandPressure(0.5f, kelvin, 19.04, 280.07);
    const long double coldValue = bandPressure(0.5f, kelvin, 22.024, 279.24);
    switch (c.band) {
      case neither: EXPECT_EQ(bits(data.vapourPressure), bits(0.5f)) << c.airTempC; break;
      case warm: EXPECT_NEAR(data.vapourPressure, warmValue, warmValue * 1e-7L) << c.airTempC; break;
      case cold: EXPECT_NEAR(data.vapourPressure, coldValue, coldValue * 1e-7L) << c.airTempC; break;
    }
    EXPECT_EQ(t.host.boxes.size(), 0u);
  }
}

TEST(SiteConditions, VapourPressureAndVirtualTemperatureAtFifteenDegrees) {
  struct Case { float humidity; float vapourPressure; std::uint32_t vapourBits, virtualBits; float virtualK; };
  const Case cases[] = {
      {0.5f, 6.397f, 0x40ccb82c, 0x43908917, 289.07f},
      {50.0f, 639.7f, 0x441fefe2, 0x43d37177, 422.9f},   // a percentage: 100 times saturation
      {200.0f, 2559.0f, 0x451fefe2, 0xc4833de7, -1050.0f},  // a negative virtual temperature
  };
  for (const Case& c : cases) {
    TestConsole t;
    const RunData data = preparedRun(Entries{.humidity = c.humidity}, t.console.faults());
    const float kelvin = data.airTempK;
    EXPECT_EQ(bits(kelvin), bits(288.15f));
    EXPECT_NEAR(data.vapourPressure, c.vapourPressure, std::fabs(c.vapourPressure) * 2e-4);
    EXPECT_NEAR(data.virtualTempK, c.virtualK, std::fabs(c.virtualK) * 2e-4);
    EXPECT_EQ(bits(data.vapourPressure), c.vapourBits);
    EXPECT_EQ(bits(data.virtualTempK), c.virtualBits);
    // The pinned singles are the nearest to the exact values of the formulas.
    EXPECT_EQ(bits(data.vapourPressure),
              bits(nearestSingle(bandPressure(c.humidity, kelvin, 19.04, 280.07))));
    const long double exactVirtual =
        kelvin / (1.0L - wide(0.3785) * data.vapourPressure / data.pressureMm);
    EXPECT_EQ(bits(data.virtualTempK), bits(nearestSingle(exactVirtual)));
  }
}

TEST(FragmentCoefficients, OneGramOfSteel) {
  TestConsole t;
  RunData data{};
  data.fragmentMass = 0.001f;
  data.fragmentDensity = 7800;
  data.formCoefficient = 1;
  computeFragmentCoefficients(data, t.console.faults());
  const float ratio = 0.001f / 7800.0f;
  EXPECT_NEAR(ratio, 1.282e-7, 1e-10);
  // Independently: a cube root instead of a power of one third.
  const long double diameter = wide(1.241) * std::cbrt(static_cast<long double>(ratio));
  EXPECT_NEAR(data.fragmentDiameter, 0.006258, 1e-6);
  EXPECT_EQ(bits(data.fragmentDiameter), 0x3bcd0c72u);
  EXPECT_EQ(bits(data.fragmentDiameter), bits(nearestSingle(diameter)));
  const long double coefficient = static_cast<long double>(data.fragmentDiameter) *
                                  data.fragmentDiameter * 1000.0L / data.fragmentMass;
  EXPECT_NEAR(data.ballisticCoefficient, 39.16, 0.005);
  EXPECT_EQ(bits(data.ballisticCoefficient), 0x421ca12cu);
  EXPECT_EQ(bits(data.ballisticCoefficient), bits(nearestSingle(coefficient)));
}

TEST(FragmentCoefficients, ZeroDivisorsGiveInfinitiesAndNotANumbersWithoutFault) {
  struct Case { float mass, density, form; float diameter, coefficient; };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0.001f, 0.0f, 1.0f, inf, inf},
      {0.001f, 0.0f, 0.0f, inf, nan},   // infinity times a zero form coefficient
      {0.0f, 7800.0f, 1.0f, 0.0f, nan},
      {0.0f, 0.0f, 1.0f, nan, nan},
      {-0.0f, 7800.0f, 1.0f, 0.0f, nan},  // -0 is no negative base
  };
  for (const Case& c : cases) {
    TestConsole t;
    RunData data{};
    data.fragmentMass = c.mass;
    data.fragmentDensity = c.density;
    data.formCoefficient = c.form;
    computeFragmentCoefficients(data, t.console.faults());
    const auto same = [](float a, float b) { return std::isnan(b) ? std::isnan(a) : a == b; };
    EXPECT_TRUE(same(data.fragmentDiameter, c.diameter)) << c.mass << " / " << c.density;
    EXPECT_TRUE(same(data.ballisticCoefficient, c.coefficient)) << c.mass << " / " << c.density;
    EXPECT_EQ(t.host.boxes.size(), 0u);
  }
}

TEST(SiteConditions, PropellantAtStandardTemperatureLeavesTheSpeedExact) {
  for (const float speed : {800.0f, 0.1f, 123.456f, -5.5f, 3.0e38f, 1e-30f}) {
    TestConsole t;
    const RunData data = preparedRun(Entries{.speed = speed}, t.console.faults());
    EXPECT_EQ(bits(data.departureSpeed), bits(speed));
    EXPECT_EQ(bits(data.correctedSpeed), bits(speed));
  }
  TestConsole t;
  const RunData warmer = preparedRun(Entries{.propellantTempC = 31}, t.console.faults());
  EXPECT_NEAR(warmer.correctedSpeed, 800 * 1.014, 1e-3);  // 0.14 % per degree
  // Cases where a single 0.0014 (895.47003 instead of 895.46997), or the
  // temperature difference taken in double (754.53363 instead of 754.53357),
  // would change the stored speed.
  struct Case { float speed, propellantTempC; std::uint32_t corrected; };
  for (const Case c : {Case{950, -20, 0x445fde14u}, Case{800, -19.595f, 0x443ca226u}}) {
    const RunData data = preparedRun(Entries{.speed = c.speed, .propellantTempC = c.propellantTempC},
                                     t.console.faults());
    const long double excess = c.propellantTempC - 21.0f;  // a single subtraction
    EXPECT_EQ(bits(data.correctedSpeed), c.corrected);
    EXPECT_EQ(bits(data.correctedSpeed),
              bits(nearestSingle(c.speed + excess * (c.speed * wide(0.0014)))));
  }
}

TEST(LaunchState, NoRangeWindGivesTheSpeedAndTheSingleTangent) {
  for (const float angle : {0.0f, 30.0f, 45.0f, -20.0f}) {
    TestConsole t;
    const RunData data = preparedRun(Entries{.angleDeg = angle, .speed = -800}, t.console.faults());
    const long double theta = static_cast<double>(angle) * 3.141592654 / 180.0;
    EXPECT_EQ(bits(data.departureAngleDeg), bits(angle));
    EXPECT_EQ(bits(data.p), bits(nearestSingle(std::tan(theta)))) << angle;
    // relativeSpeed is |correctedSpeed| = 800, then u its horizontal part.
    EXPECT_EQ(bits(data.u), bits(nearestSingle(800.0L * std::cos(theta)))) << angle;
  }
}

TEST(LaunchState, NinetyDegreesGivesAHugeNegativeSlopeAndATinyNegativeSpeed) {
  TestConsole t;
  const RunData data = preparedRun(Entries{.angleDeg = 90}, t.console.faults());
  // theta exceeds pi/2 by delta, the excess of 3.141592654 over pi, halved
  // (and the double rounding of theta); then cos = -sin(delta), tan = -cot(delta).
  const long double theta = 90.0 * 3.141592654 / 180.0;
  const long double delta = theta - 3.14159265358979323846264338327950288L / 2;
  EXPECT_NEAR(static_cast<double>(delta), 2.05e-10, 0.01e-10);
  EXPECT_NEAR(data.p, -4.9e9, 0.05e9);
  EXPECT_EQ(bits(data.p), 0xcf914dcbu);  // -4875589120
  EXPECT_EQ(bits(data.p), bits(nearestSingle(-1.0L / delta)));
  EXPECT_LT(data.u, 0);
  EXPECT_EQ(bits(data.u), 0xb4302eb9u);  // -1.6408275e-7
  EXPECT_EQ(bits(data.u), bits(nearestSingle(-800.0L * delta)));
}

TEST(LaunchState, ZeroDivisors) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case { const char* what; Entries entries; float p; bool pNegative; };
  const Case cases[] = {
      {"no speed, a range wind", Entries{.speed = 0, .rangeWind = 5}, 0.0f, true},
      {"no speed, the wind against", Entries{.speed = 0, .rangeWind = -5}, 0.0f, false},
      {"no speed, no wind", Entries{.speed = 0}, nan, false},
      // cos theta is exactly 1 in double, so the divisor is 1 - 800/800 = 0.
      {"a tiny angle, wind equal to speed", Entries{.angleDeg = 1e-7f, .rangeWind = 800}, inf, false},
  };
  for (const Case& c : cases) {
    TestConsole t;
    const RunData data = preparedRun(c.entries, t.console.faults());
    if (std::isnan(c.p)) {
      EXPECT_TRUE(std::isnan(data.p)) << c.what;
    } else {
      EXPECT_EQ(data.p, c.p) << c.what;
      EXPECT_EQ(std::signbit(data.p), c.pNegative) << c.what;
    }
    EXPECT_EQ(t.host.boxes.size(), 0u) << c.what;
  }
}

TEST(SiteConditions, ZeroPressure) {
  TestConsole t;
  const RunData humid = preparedRun(Entries{.pressureMm = 0}, t.console.faults());
  EXPECT_EQ(bits(humid.virtualTempK), 0x80000000u);  // T / -infinity = -0
  const RunData dry = preparedRun(Entries{.pressureMm = 0, .humidity = 0}, t.console.faults());
  EXPECT_TRUE(std::isnan(dry.virtualTempK));  // 0 / 0 in the vapour term
  EXPECT_EQ(t.host.boxes.size(), 0u);
}

}  // namespace
}  // namespace fragtraj

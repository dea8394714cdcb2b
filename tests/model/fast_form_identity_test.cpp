// The product's equations of motion against a direct transcription in which
// every power goes through mathPower: bit for bit, faults included, over many
// inputs, and over whole integrations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "derivatives_as_written.h"
#include "model/equations_of_motion.h"
#include "model/math_operations.h"
#include "model_fixture.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::bits;
using testing::Entries;
using testing::fromBits;
using testing::TestConsole;

// Every 2048th single from the least subnormal to the largest finite value.
std::vector<float> spreadOfPositiveSingles() {
  std::vector<float> values;
  for (std::uint32_t pattern = 1; pattern < 0x7f800000u; pattern += 2048) {
    values.push_back(fromBits(pattern));
  }
  return values;
}

TEST(FastForms, HalfPowerOfASingleRoundsLikeItsSquareRoot) {
  TestConsole t;
  for (const float q : spreadOfPositiveSingles()) {
    const float power = static_cast<float>(mathPower(q, 0.5L, t.console.faults()));
    const float root = static_cast<float>(std::sqrt(static_cast<long double>(q)));
    ASSERT_EQ(bits(power), bits(root)) << q;
  }
}

TEST(FastForms, SquareOfASingleIsExactAsPowerGivesIt) {
  TestConsole t;
  for (const float magnitude : spreadOfPositiveSingles()) {
    for (const float x : {magnitude, -magnitude}) {
      const long double wide = x;
      const long double power = mathPower(wide, 2.0L, t.console.faults());
      ASSERT_EQ(power, wide * wide) << x;
    }
  }
}

TEST(FastForms, TenToTheMinusFourIsTheNearestExtendedValue) {
  TestConsole t;
  volatile long double ten = 10;  // kept from being folded at compile time
  const long double power = mathPower(ten, -4.0L, t.console.faults());
  const long double nearest = 1.0e-4L;
  EXPECT_EQ(std::memcmp(&power, &nearest, 10), 0);
}

// Bit for bit, except that any two not-a-numbers agree: when two of them meet,
// which payload survives depends on the compiler's order of the operands, and
// nothing reads a payload or a NaN's sign.
::testing::AssertionResult sameSingle(float a, float b) {
  if ((std::isnan(a) && std::isnan(b)) || bits(a) == bits(b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << a << " vs " << b;
}

struct Sample {
  float us, ps, ys, ballisticCoefficient, virtualTempK, standardTempK, pressureMm, standardPressureMm;
};

// Half the samples in the ranges a run meets, half from arbitrary bit patterns
// (infinities, not-a-numbers, subnormals, negative temperatures that fault).
std::vector<Sample> samples(int count) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> unit(0, 1);
  std::uniform_int_distribution<std::uint32_t> anyBits;
  const auto pick = [&](float low, float high) { return low + (high - low) * unit(random); };
  const auto anyFloat = [&] { return fromBits(anyBits(random)); };
  std::vector<Sample> result;
  for (int i = 0; i < count; ++i) {
    if (i % 2 == 0) {
      result.push_back({pick(-900, 900), pick(-50, 50), pick(-1000, 60000), pick(0, 200),
                        pick(-300, 500), 288.15f, pick(0, 900), 760});
    } else {
      result.push_back({anyFloat(), anyFloat(), anyFloat(), anyFloat(), anyFloat(), anyFloat(),
                        anyFloat(), anyFloat()});
    }
  }
  result.push_back({700, 0, 0, 39, -0.0f, 288.15f, 760, 760});   // quotient -infinity
  result.push_back({700, 0, 0, 39, -INFINITY, 288.15f, 760, 760});  // quotient -0
  result.push_back({700, 0, 0, 39, 0.0f, 0.0f, 760, 760});        // 0 / 0
  return result;
}

RunData stageAt(const Sample& s) {
  RunData data{};
  data.us = s.us, data.ps = s.ps, data.ys = s.ys;
  data.ballisticCoefficient = s.ballisticCoefficient;
  data.virtualTempK = s.virtualTempK, data.standardTempK = s.standardTempK;
  data.pressureMm = s.pressureMm, data.standardPressureMm = s.standardPressureMm;
  return data;
}

TEST(FastForms, DerivativesMatchTheTranscriptionBitForBit) {
  for (const Sample& s : samples(200000)) {
    TestConsole fastConsole, writtenConsole;
    RunData fast = stageAt(s), written = stageAt(s);
    computeDerivatives(fast, fastConsole.console.faults());
    reference::computeDerivativesAsWritten(written, writtenConsole.console.faults());
    const auto where = [&] {
      return ::testing::Message() << "us " << s.us << " ps " << s.ps << " ys " << s.ys << " bc "
                                  << s.ballisticCoefficient << " T " << s.virtualTempK;
    };
    for (const auto field : {&RunData::temperatureFactor, &RunData::v, &RunData::dudx,
                             &RunData::dpdx, &RunData::dydx, &RunData::dtdx}) {
      ASSERT_TRUE(sameSingle(fast.*field, written.*field)) << where();
    }
    ASSERT_EQ(fastConsole.host.boxes.size(), writtenConsole.host.boxes.size()) << where();
    for (size_t i = 0; i < fastConsole.host.boxes.size(); ++i) {
      ASSERT_EQ(fastConsole.host.boxes[i].message, writtenConsole.host.boxes[i].message) << where();
    }
  }
}

TEST(FastForms, WholeIntegrationsMatchTheTranscription) {
  const Entries runs[] = {
      Entries{},  // 45 degrees, 800 m/s, 10 g of steel, step 0.1
      Entries{.angleDeg = 10, .speed = 300, .humidity = 0.9f, .mass = 0.002f, .rangeWind = -7, .step = 1},
      Entries{.angleDeg = 70, .speed = 1500, .airTempC = -10, .pressureMm = 700, .step = 10},
      Entries{.angleDeg = 89, .speed = 700, .formCoefficient = 1.5f, .mass = 0.001f},
  };
  for (const Entries& entries : runs) {
    TestConsole t;
    RunData fast = testing::preparedRun(entries, t.console.faults());
    RunData written = fast;
    for (long step = 0; step < 200000 && !stopRuleHolds(fast) && !std::isnan(fast.y); ++step) {
      rungeKuttaStep(fast, t.console.faults());
      reference::rungeKuttaStepAsWritten(written, t.console.faults());
      for (const auto field : {&RunData::x, &RunData::u, &RunData::p, &RunData::y, &RunData::t}) {
        ASSERT_TRUE(sameSingle(fast.*field, written.*field)) << "step " << step;
      }
    }
    EXPECT_TRUE(t.host.boxes.empty());
  }
}

}  // namespace
}  // namespace fragtraj

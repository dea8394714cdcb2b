// The right-hand sides at the StageState, one statement per stored field.
// Only the power of the density ratio is left to powl: every other power has
// an exact or bit-identical cheaper form (see below). No state between calls.
#include "model/equations_of_motion.h"

#include <cmath>

#include "model/math_operations.h"

namespace fragtraj {

namespace {

// (standardTempK / virtualTempK)^0.5 as powl gives it, once rounded to single.
// Rounded to single, powl(q, 0.5) and sqrtl(q) agree for every single q: the
// square root of a 24-bit significand lies at least 2^-51 (relative) away from
// any midpoint between two singles, far beyond either function's error. The
// fault rule is mathPower's, so a negative quotient faults at every call.
long double squareRootAsPower(float quotient, FaultState& faults) {
  // A negative quotient is mathPower's fault; a zero (powl(-0, 0.5) is +0,
  // where the square root would keep the sign) or a NaN is its value too.
  if (!(quotient > 0)) return mathPower(quotient, 0.5L, faults);
  return std::sqrt(static_cast<long double>(quotient));
}

// A single squared in extended is exact (48 significant bits), as is powl's
// result for the exponent 2.
long double square(float value) {
  const long double wide = value;
  return wide * wide;
}

// 10^-4 as the power function gives it; a test holds it to mathPower(10, -4).
constexpr long double tenToTheMinusFour = 1.0e-4L;

}  // namespace

// v = u * sqrt(p^2 + 1): the radicand in extended, rounded to double.
float speedAlongPath(float u, float p) {
  return static_cast<float>(static_cast<double>(u) *
                            std::sqrt(static_cast<double>(square(p) + 1.0L)));
}

void computeDerivatives(RunData& data, FaultState& faults) {
  data.temperatureFactor =
      static_cast<float>(squareRootAsPower(data.standardTempK / data.virtualTempK, faults));
  faults.afterStatement(194);

  data.v = speedAlongPath(data.us, data.ps);
  faults.afterStatement(195);

  // dudx = A * D^4.4 * 2.7189 * 10^-4 * v^2 / v, in extended, left to right,
  // where A = -BC * pressure ratio * temperatureFactor (singles) and D is the
  // density ratio at height ys (double).
  const float pressureRatio = data.pressureMm / data.standardPressureMm;
  const float dragScale = -data.ballisticCoefficient * pressureRatio * data.temperatureFactor;
  const double densityBase =
      (static_cast<double>(data.virtualTempK) - 0.006328 * static_cast<double>(data.ys)) /
      static_cast<double>(data.virtualTempK);
  data.dudx = static_cast<float>(
      static_cast<long double>(dragScale) *
      mathPower(densityBase, static_cast<long double>(4.4), faults) *
      static_cast<long double>(2.7189) * tenToTheMinusFour * square(data.v) /
      static_cast<long double>(data.v));
  faults.afterStatement(197);

  data.dpdx = static_cast<float>(static_cast<long double>(-9.80665) / square(data.us));
  faults.afterStatement(198);
  data.dydx = data.ps;
  faults.afterStatement(199);
  data.dtdx = 1.0f / data.us;
  faults.afterStatement(196);  // no number is left after 199
}

}  // namespace fragtraj

// The maths operations with their fault rules; each returns 0 after a fault
// so the calling statement completes. No state of their own.
#include "model/math_operations.h"

#include <cmath>

namespace fragtraj {

long double mathPower(long double base, long double exponent, FaultState& faults) {
  // -0 is not negative here; a NaN exponent counts as not whole.
  if (base < 0 && !(std::floor(exponent) == exponent)) {
    faults.raiseFault(illegalFunctionCall);
    return 0;
  }
  return std::pow(base, exponent);
}

double mathSqrt(double x, FaultState& faults) {
  if (x < 0) {
    faults.raiseFault(illegalFunctionCall);
    return 0;
  }
  return std::sqrt(x);
}

double mathExp(double x, FaultState& faults) {
  // The limit compared as a double, the precision of the argument.
  constexpr double largestArgument = 88.02969;
  if (!(x <= largestArgument)) {
    faults.raiseFault(overflowFault);
    return 0;
  }
  return std::exp(x);
}

}  // namespace fragtraj

// Where a function falls through zero within a bracket: TOMS 748 (Boost.Math)
// to the last few bits of a double, with a bound on its iterations.
#pragma once

#include <boost/math/tools/toms748_solve.hpp>
#include <cstdint>
#include <limits>

namespace fragtraj::flight {

// The point in [LOW, HIGH] where F, above 0 at LOW and not above it at HIGH,
// reaches 0. Without such a bracket (the values given are F's at the ends):
// the end F holds its sign to.
template <typename Function>
double fallThroughZero(Function f, double low, double high, double atLow, double atHigh) {
  if (atHigh == 0) return high;
  if (!(atLow > 0 && atHigh < 0)) return atLow > 0 ? high : low;
  std::uintmax_t iterations = 200;
  const auto bracket = boost::math::tools::toms748_solve(
      f, low, high, atLow, atHigh,
      boost::math::tools::eps_tolerance<double>(std::numeric_limits<double>::digits - 3),
      iterations);
  return bracket.first + (bracket.second - bracket.first) / 2;
}

}  // namespace fragtraj::flight

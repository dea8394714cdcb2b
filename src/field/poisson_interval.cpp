// The incomplete gamma function and its inverse are Boost.Math's; the
// quantiles and the exact intervals follow from them.
#include "field/poisson_interval.h"

#include <boost/math/special_functions/gamma.hpp>

namespace fragtraj::field {

double regularizedGammaP(double a, double x) {
  if (x <= 0) return 0;
  return boost::math::gamma_p(a, x);
}

double chiSquareCdf(double x, double df) { return regularizedGammaP(df / 2, x / 2); }

double chiSquareQuantile(double p, double df) { return 2 * boost::math::gamma_p_inv(df / 2, p); }

PoissonInterval poissonInterval(std::uint64_t k, double confidence) {
  const double alpha = 1 - confidence;
  const double count = static_cast<double>(k);
  PoissonInterval interval;
  interval.low = k == 0 ? 0 : boost::math::gamma_p_inv(count, alpha / 2);
  interval.high = boost::math::gamma_p_inv(count + 1, 1 - alpha / 2);
  return interval;
}

}  // namespace fragtraj::field

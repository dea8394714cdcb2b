// Numerical Recipes' split of the incomplete gamma function: the power series
// converges fast for x < a + 1, Lentz's continued fraction for the rest. Both
// stop at double rounding; the quantile bisects to the last representable step.
#include "field/poisson_interval.h"

#include <cmath>
#include <limits>

namespace fragtraj::field {
namespace {

constexpr double epsilon = std::numeric_limits<double>::epsilon();

// lgamma without the global sign it sets (a > 0 here, so the sign is +).
double logGamma(double a) {
  int sign = 0;
  return lgamma_r(a, &sign);
}

double gammaSeries(double a, double x) {
  double term = 1 / a;
  double sum = term;
  for (int n = 1; n < 100000; ++n) {
    term *= x / (a + n);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * epsilon) break;
  }
  return sum * std::exp(-x + a * std::log(x) - logGamma(a));
}

// Q(a, x) = 1 − P(a, x) by the continued fraction.
double gammaContinuedFraction(double a, double x) {
  constexpr double tiny = 1e-300;
  double b = x + 1 - a;
  double c = 1 / tiny;
  double d = 1 / b;
  double h = d;
  for (int i = 1; i < 100000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) < epsilon) break;
  }
  return std::exp(-x + a * std::log(x) - logGamma(a)) * h;
}

// The x ≥ 0 with P(a, x) = p: bracket by doubling, then bisect until the
// bracket stops shrinking. P grows with x, so the bisection cannot go astray.
double gammaQuantile(double a, double p) {
  double low = 0;
  double high = a + 1;
  while (regularizedGammaP(a, high) < p) {
    low = high;
    high *= 2;
  }
  for (int i = 0; i < 2000; ++i) {
    const double middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) break;
    (regularizedGammaP(a, middle) < p ? low : high) = middle;
  }
  return low + (high - low) / 2;
}

}  // namespace

double regularizedGammaP(double a, double x) {
  if (x <= 0) return 0;
  if (x < a + 1) return gammaSeries(a, x);
  return 1 - gammaContinuedFraction(a, x);
}

double chiSquareCdf(double x, double df) { return regularizedGammaP(df / 2, x / 2); }

double chiSquareQuantile(double p, double df) { return 2 * gammaQuantile(df / 2, p); }

PoissonInterval poissonInterval(std::uint64_t k, double confidence) {
  const double alpha = 1 - confidence;
  const double count = static_cast<double>(k);
  PoissonInterval interval;
  interval.low = k == 0 ? 0 : gammaQuantile(count, alpha / 2);
  interval.high = gammaQuantile(count + 1, 1 - alpha / 2);
  return interval;
}

}  // namespace fragtraj::field

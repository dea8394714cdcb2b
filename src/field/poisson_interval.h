// The few quantiles a field needs: the regularized incomplete gamma
// function and chi-square quantiles (Boost.Math), and from them exact
// Poisson intervals.
#pragma once

#include <cstdint>
#include <map>

namespace fragtraj::field {

// P(a, x) = γ(a, x)/Γ(a), the lower regularized incomplete gamma function; a > 0, x ≥ 0.
double regularizedGammaP(double a, double x);

// P(X ≤ x) for X chi-square with DF degrees of freedom.
double chiSquareCdf(double x, double df);
// The x with chiSquareCdf(x, df) = p, 0 < p < 1.
double chiSquareQuantile(double p, double df);

struct PoissonInterval {
  double low = 0;
  double high = 0;
};

// The exact (Garwood) two-sided interval for the mean of a Poisson count K at
// CONFIDENCE: low = ½χ²(α/2; 2K), high = ½χ²(1−α/2; 2K+2), α = 1 − confidence; low = 0 for K = 0.
PoissonInterval poissonInterval(std::uint64_t k, double confidence = 0.95);

// Most cells share a handful of small counts: each count's interval is found once.
class PoissonCache {
 public:
  const PoissonInterval& operator()(std::uint64_t k) {
    auto found = intervals_.find(k);
    if (found == intervals_.end()) found = intervals_.emplace(k, poissonInterval(k)).first;
    return found->second;
  }

 private:
  std::map<std::uint64_t, PoissonInterval> intervals_;
};

}  // namespace fragtraj::field

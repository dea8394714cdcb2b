// Inverse-CDF sampling, one formula per kind; Box–Muller from Random123 for
// the normal kinds. Deterministic: the same words give the same value.
#include "field/distributions.h"

#include <Random123/boxmuller.hpp>

#include <cmath>
#include <numbers>

namespace fragtraj::field {
namespace {

constexpr double degree = std::numbers::pi / 180;

double standardNormal(RandomWords words) {
  return r123::boxmuller(words.first, words.second).x;
}

// Bin k with probability count_k/total: the first bin whose cumulative
// count exceeds u·total.
const Bin& pickBin(const BinTable& table, double u) {
  const double target = u * static_cast<double>(table.total);
  std::uint64_t cumulative = 0;
  for (const Bin& bin : table.bins) {
    cumulative += bin.count;
    if (bin.count > 0 && static_cast<double>(cumulative) > target) return bin;
  }
  for (auto bin = table.bins.rbegin(); bin != table.bins.rend(); ++bin)
    if (bin->count > 0) return *bin;  // u·total rounded up to total
  return table.bins.back();
}

struct Sampler {
  RandomWords words;

  double operator()(const Fixed& d) const { return d.value; }
  // The survival fraction above FROM, exp(−(√(m/mu) − √(from/mu))), set to U:
  // m = mu·(√(from/mu) − ln U)²; with FROM 0, mu·(ln U)².
  double operator()(const Mott& d) const {
    const double root = std::sqrt(d.from / d.mu) - std::log(openUnit(words.first));
    return d.mu * (root * root);
  }
  double operator()(const Lognormal& d) const {
    return d.median * std::exp(d.sigma * standardNormal(words));
  }
  double operator()(const Normal& d) const { return d.mean + d.sd * standardNormal(words); }
  double operator()(const Uniform& d) const {
    return d.from + (d.to - d.from) * openUnit(words.first);
  }
  double operator()(const Isotropic& d) const {
    return isotropicElevation(d.from, d.to, openUnit(words.first));
  }
  double operator()(const BinTable& d) const {
    const Bin& bin = pickBin(d, openUnit(words.first));
    const double u = openUnit(words.second);
    if (d.isotropicWithin) return isotropicElevation(bin.from, bin.to, u);
    return bin.from + (bin.to - bin.from) * u;
  }
};

}  // namespace

double openUnit(std::uint64_t word) {
  return (static_cast<double>(word >> 11) + 0.5) * 0x1p-53;
}

// The solid angle below elevation e grows as sin e: draw sin e uniformly.
double isotropicElevation(double fromDeg, double toDeg, double u) {
  const double low = std::sin(fromDeg * degree);
  const double high = std::sin(toDeg * degree);
  return std::asin(low + (high - low) * u) / degree;
}

double sample(const Distribution& distribution, RandomWords words) {
  return std::visit(Sampler{words}, distribution);
}

}  // namespace fragtraj::field

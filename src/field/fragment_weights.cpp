// The units are chosen per field: as fine as they can be while the heaviest
// weight times every fragment flown still fits in 127 bits.
#include "field/fragment_weights.h"

#include <algorithm>
#include <cmath>

namespace fragtraj::field {
namespace {

// The e with x < 2^e, x positive.
int bitsAbove(double x) {
  int e = 0;
  std::frexp(x, &e);
  return e;
}

}  // namespace

FragmentWeights::FragmentWeights(const std::vector<WeightGroup>& groups, std::uint64_t flown) {
  double heaviest = 0;
  for (const WeightGroup& g : groups) heaviest = std::max(heaviest, g.weight);
  scale_ = std::min(64, 126 - bitsAbove(heaviest) - bitsAbove(static_cast<double>(flown)));
  for (const WeightGroup& g : groups) {
    firsts_.push_back(g.first);
    // A weight below the finest unit still counts: one unit.
    const WeightSum units = std::max(static_cast<WeightSum>(std::nearbyint(std::ldexp(g.weight, scale_))), WeightSum{1});
    units_.push_back(units);
    least_ = units_.size() == 1 ? units : std::min(least_, units);
    most_ = std::max(most_, units);
  }
}

WeightSum FragmentWeights::unitsOf(std::uint64_t index) const {
  const auto after = std::upper_bound(firsts_.begin(), firsts_.end(), index);
  return units_[static_cast<std::size_t>(after - firsts_.begin()) - 1];
}

double FragmentWeights::fragments(WeightSum sum) const { return std::ldexp(static_cast<double>(sum), -scale_); }

std::string weightText(WeightSum sum) {
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(sum % 10)));
    sum /= 10;
  } while (sum > 0);
  return {digits.rbegin(), digits.rend()};
}

std::optional<WeightSum> weightFromText(const std::string& text) {
  if (text.empty() || text.size() > 39) return std::nullopt;
  constexpr WeightSum most = ~WeightSum{0};
  WeightSum sum = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<WeightSum>(c - '0');
    if (sum > (most - digit) / 10) return std::nullopt;
    sum = sum * 10 + digit;
  }
  return sum;
}

}  // namespace fragtraj::field

// The real fragments each flown fragment stands for. A weight is held as a
// whole number of units (2^-SCALE fragments), so weighted sums are integers:
// exact, and the same in any order, for any split into shards or threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fragtraj::field {

// A weight or a sum of weights, in units of 2^-scale fragments.
using WeightSum = unsigned __int128;

// Consecutive fragment indices that share a weight: a zone, or one measured fragment.
struct WeightGroup {
  std::uint64_t first = 0;  // the group's first fragment index
  double weight = 1;        // real fragments per flown one, positive and finite
};

class FragmentWeights {
 public:
  FragmentWeights() = default;
  // GROUPS in index order, the first starting at 0, of FLOWN fragments in all.
  FragmentWeights(const std::vector<WeightGroup>& groups, std::uint64_t flown);

  // Every fragment weighs the field's one weight: no sums are kept.
  bool uniform() const { return units_.empty(); }

  WeightSum unitsOf(std::uint64_t index) const;
  WeightSum leastUnits() const { return least_; }
  WeightSum mostUnits() const { return most_; }
  // SUM in fragments, rounded once.
  double fragments(WeightSum sum) const;
  // The heaviest fragment's weight in fragments.
  double most() const { return fragments(most_); }

 private:
  int scale_ = 64;
  std::vector<std::uint64_t> firsts_;
  std::vector<WeightSum> units_;
  WeightSum least_ = 0, most_ = 0;
};

// A sum as its decimal digits (JSON numbers would round it), and back; the
// text must be digits only, the sum below 2^128.
std::string weightText(WeightSum sum);
std::optional<WeightSum> weightFromText(const std::string& text);

}  // namespace fragtraj::field

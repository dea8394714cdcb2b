// The probes of a solve: the case flown with one entry changed, each value
// once, and the root of the range's difference from the target between two
// of them, by either flight. No I/O here.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include <tbb/parallel_for.h>

#include "worstcase/bounded_search.h"
#include "worstcase/range_solve.h"

namespace fragtraj {

// Flights of the case with one entry changed, each value flown once.
class SolveProbe {
 public:
  SolveProbe(const EntryValues& entries, std::size_t entry, const CaseFlight& flight, const CancelFlag* cancel)
      : entries_(entries), entry_(entry), flight_(flight), cancel_(cancel) {}

  const FlownCase& outcome(float value) {
    auto found = seen_.find(value);
    if (found != seen_.end()) return found->second;
    ++runs;
    return seen_.emplace(value, run(value)).first->second;
  }
  // The range at VALUE; NaN when the run does not count.
  double range(float value) {
    const FlownCase& flown = outcome(value);
    return flown.counts ? flown.range : std::nan("");
  }
  // Runs the values not run yet, in parallel when asked; the results do not
  // depend on the order.
  void runAll(const std::vector<float>& values, bool parallel) {
    std::vector<float> fresh;
    for (float value : values)
      if (!seen_.count(value) && std::find(fresh.begin(), fresh.end(), value) == fresh.end())
        fresh.push_back(value);
    std::vector<FlownCase> outcomes(fresh.size());
    auto one = [&](std::size_t i) { outcomes[i] = run(fresh[i]); };
    if (parallel) tbb::parallel_for(std::size_t{0}, fresh.size(), one);
    else for (std::size_t i = 0; i < fresh.size(); ++i) one(i);
    for (std::size_t i = 0; i < fresh.size(); ++i) seen_.emplace(fresh[i], std::move(outcomes[i]));
    runs += static_cast<long>(fresh.size());
  }

  std::string_view entryName() const { return entryNames[entry_]; }
  Flight flight() const { return flight_.flight(); }
  // How far from the target a range may be besides the tolerance: the
  // calculator resolves it to about one step's length (the case's step,
  // m); the accurate flight to its tolerance.
  double resolution() const { return flight() == Flight::calculator ? entries_[stepEntry()] : 0.0; }

  long runs = 0;

 private:
  FlownCase run(float value) const {
    EntryValues at = entries_;
    at[entry_] = value;
    return flight_.fly(at, nullptr, cancel_);
  }

  EntryValues entries_;
  std::size_t entry_;
  CaseFlight flight_;
  const CancelFlag* cancel_;
  std::map<float, FlownCase> seen_;

  static std::size_t stepEntry() { return *entryIndex("step"); }
};

// A value and its range.
struct SolveSample {
  float value;
  double range;  // NaN: the run did not count
};

// The calculator's root between A and B: Brent's, and where it ends at a jump
// of the staircase, the teeth beside it.
SearchPoint calculatorRoot(SolveProbe& probe, const SolveSample& a, const SolveSample& b, const SolveSettings& settings);

// The accurate flight's root between A and B: TOMS 748 on its smooth range,
// down to the resolution of the single the value is, the nearest point run
// kept. A flight that does not count ends the search.
SearchPoint accurateRoot(SolveProbe& probe, const SolveSample& a, const SolveSample& b, const SolveSettings& settings);

}  // namespace fragtraj

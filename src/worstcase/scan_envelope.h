// The safety envelope of a maximum-range search: the scanned paths, merged
// as each ends, and the paths between the scanned angles it takes to follow
// the model's. No I/O here.
#pragma once

#include <mutex>
#include <vector>

#include "worstcase/max_range.h"

namespace fragtraj {

// The scanned paths' envelope, merged into the caller's as each path ends:
// at most one path's bins per thread are alive. Merging by the greater
// height gives the same envelope in any order, so a lock is all it needs.
class EnvelopeMerger {
 public:
  explicit EnvelopeMerger(SafetyEnvelope* envelope) : envelope_(envelope) {}
  bool wanted() const { return envelope_ != nullptr; }
  double binWidth() const { return envelope_->binWidth(); }
  void merge(const SafetyEnvelope& path) {
    const std::lock_guard lock(lock_);
    envelope_->merge(path);
  }

 private:
  SafetyEnvelope* envelope_;
  std::mutex lock_;
};

// The flight of AT, its path added to ENVELOPE when its range counts: one
// that faulted or never landed is no path the fragment can take.
FlownCase flyScannedAngle(const EntryValues& at, const MaxRangeSettings& settings,
                          EnvelopeMerger& envelope);

// The runs made to fill in SETTINGS' envelope between ANGLES (the scan's;
// COUNTS says whose paths count).
long fillEnvelope(const EntryValues& entries, const std::vector<float>& angles,
                  const std::vector<bool>& counts, const MaxRangeSettings& settings);

}  // namespace fragtraj

// Flying a field's fragments: each through the model's one entry point, in
// parallel, tallied and handed on in index order.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "field/field_tally.h"
#include "field/fragment_draw.h"
#include "field/impact.h"

namespace fragtraj::field {

struct IndexRange {
  std::uint64_t first = 0;  // the first fragment index
  std::uint64_t last = 0;   // one past the last
};

// Shard SHARD (1-based) of SHARDS: contiguous, the sizes differing by at most one.
IndexRange shardRange(std::uint64_t fragments, std::uint64_t shard, std::uint64_t shards);

struct FlownFragment {
  FragmentDraw draw;
  Impact impact;
};

// Sees the fragments in index order, a few at a time (the impacts file).
class FragmentSink {
 public:
  virtual ~FragmentSink() = default;
  virtual void take(std::span<const FlownFragment> fragments) = 0;
};

struct FieldRunOptions {
  unsigned threads = 0;          // 0: every core; never more than the cores there are
  FragmentSink* sink = nullptr;  // optional
  std::function<void(std::uint64_t done)> progress;  // optional; called in index order
};

// The fragments one thread flies at a time.
std::uint64_t chunkSize(const FieldDescription& description);

// One fragment from its draw to its impact.
FlownFragment flyFragment(const FieldDescription& description, std::uint64_t index);

FieldTally simulateField(const FieldDescription& description, IndexRange range, const FieldRunOptions& options = {});

}  // namespace fragtraj::field

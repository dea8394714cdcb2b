// The ordered pipeline: chunks of the index range are flown in parallel and
// tallied in index order. Integer tallies and the fixed order make every
// thread count give the same bytes.
#include "field/field_run.h"

#include <algorithm>
#include <vector>

#include "parallel/ordered_pipeline.h"
#include "parallel/thread_count.h"

namespace fragtraj::field {

IndexRange shardRange(std::uint64_t fragments, std::uint64_t shard, std::uint64_t shards) {
  // (shard·fragments)/shards in 128 bits: no overflow for any count.
  const auto edge = [&](std::uint64_t k) {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(k) * fragments / shards);
  };
  return {edge(shard - 1), edge(shard)};
}

// A run the check does not find ok (a steep descent the step cannot follow,
// say) is flown again at half the step, again while it fails, down to the
// least step a finer run is worth. The step flown stays in the entries, so
// the impacts row reruns the fragment bit for bit.
FlownFragment flyFragment(const FieldDescription& description, std::uint64_t index) {
  static const std::size_t stepEntry = *entryIndex("step");
  FlownFragment flown;
  flown.draw = drawFragment(description, index);
  EntryValues& entries = flown.draw.entries;
  RunOutcome outcome = runCase(entries, FaultPolicy::continueRun);
  CheckStatus check = checkRun(entries, outcome).status;
  std::uint32_t refined = 0;
  while (check != CheckStatus::ok && entries[stepEntry] / 2 >= leastComparedStep) {
    entries[stepEntry] /= 2;
    ++refined;
    outcome = runCase(entries, FaultPolicy::continueRun);
    check = checkRun(entries, outcome).status;
  }
  flown.impact = impactOf(flown.draw, outcome, check);
  flown.impact.refined = refined;
  return flown;
}

namespace {

// Fragments take about a millisecond each: a chunk of 4 keeps the pipeline's
// overhead small and the cores evenly loaded.
constexpr std::uint64_t chunkSize = 4;

using Chunk = std::vector<FlownFragment>;

}  // namespace

FieldTally simulateField(const FieldDescription& description, IndexRange range, const FieldRunOptions& options) {
  FieldTally tally(description);
  std::uint64_t next = range.first;
  std::uint64_t done = 0;
  OrderedStages<Chunk> stages;
  stages.read = [&]() -> std::optional<Chunk> {
    if (next >= range.last) return std::nullopt;
    const std::uint64_t end = std::min(range.last, next + std::min(chunkSize, range.last - next));
    Chunk chunk;
    for (std::uint64_t i = next; i < end; ++i) chunk.push_back(FlownFragment{{i, {}, 0}, {}});
    next = end;
    return chunk;
  };
  stages.work = [&](Chunk& chunk) {
    for (FlownFragment& fragment : chunk) fragment = flyFragment(description, fragment.draw.index);
  };
  stages.finish = [&](Chunk& chunk) {
    for (const FlownFragment& fragment : chunk) tally.add(description, fragment.impact);
    if (options.sink) options.sink->take(chunk);
    done += chunk.size();
    if (options.progress) options.progress(done);
  };
  stages.bytes = [](const Chunk& chunk) { return chunk.capacity() * sizeof(FlownFragment); };
  runInOrder(stages, threadsFor(options.threads));
  return tally;
}

}  // namespace fragtraj::field

// The ordered pipeline: chunks of the index range are flown in parallel and
// tallied in index order. Integer tallies and the fixed order make every
// thread count give the same bytes.
#include "field/field_run.h"

#include <algorithm>
#include <vector>

#include "flight/calculator_check.h"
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

namespace {

// Where a fragment lands and its energy are what a field counts: a run whose
// range and terminal speed agree with its own flight is placed, however late
// its last step takes its time of flight.
CheckStatus placementCheck(const RunCheck& check) {
  if (check.status != CheckStatus::unconverged || !check.comparison) return check.status;
  const FlightComparison& c = *check.comparison;
  return c.rangeBeyond || c.speedBeyond ? CheckStatus::unconverged : CheckStatus::ok;
}

CheckStatus placementCheck(const EntryValues& entries, const RunOutcome& outcome) {
  return placementCheck(flight::checkCalculatorRun(entries, outcome));
}

// A run the check does not place (a steep descent the step cannot follow,
// say) is flown again at half the step, again while it fails, down to the
// least step a finer run is worth. The step flown stays in the entries, so
// the impacts row reruns the fragment bit for bit.
Impact flyByCalculator(FragmentDraw& draw) {
  static const std::size_t stepEntry = *entryIndex("step");
  EntryValues& entries = draw.entries;
  RunOutcome outcome = runCase(entries, FaultPolicy::continueRun);
  CheckStatus check = placementCheck(entries, outcome);
  std::uint32_t refined = 0;
  while (check != CheckStatus::ok && entries[stepEntry] / 2 >= leastComparedStep) {
    entries[stepEntry] /= 2;
    ++refined;
    outcome = runCase(entries, FaultPolicy::continueRun);
    check = placementCheck(entries, outcome);
  }
  Impact impact = impactOf(draw, outcome, check);
  impact.refined = refined;
  return impact;
}

}  // namespace

FlownFragment flyFragment(const FieldDescription& description, std::uint64_t index) {
  FlownFragment flown;
  flown.draw = drawFragment(description, index);
  if (description.flight == Flight::accurate) {
    flight::AccurateOptions options;
    options.rtol = description.rtol;
    // A zone flies by its own drag table (its own, or the top level's it took).
    options.machDrag = description.zones.empty() ? description.machDrag.get()
                                                 : description.zones[description.zoneOf(index)].machDrag.get();
    flown.impact = impactOf(flown.draw, flight::flyAccurateNumbers(flown.draw.entries, options));
  } else {
    flown.impact = flyByCalculator(flown.draw);
  }
  return flown;
}

namespace {

using Chunk = std::vector<FlownFragment>;

}  // namespace

// A chunk keeps the pipeline's overhead small and the cores evenly loaded:
// the calculator takes about a millisecond a fragment, the accurate flight
// about a hundredth of that.
std::uint64_t chunkSize(const FieldDescription& description) { return description.flight == Flight::accurate ? 64 : 4; }

FieldTally simulateField(const FieldDescription& description, IndexRange range, const FieldRunOptions& options) {
  FieldTally tally(description);
  const std::uint64_t fragmentsPerChunk = chunkSize(description);
  std::uint64_t next = range.first;
  std::uint64_t done = 0;
  OrderedStages<Chunk> stages;
  stages.read = [&]() -> std::optional<Chunk> {
    if (next >= range.last) return std::nullopt;
    const std::uint64_t end = std::min(range.last, next + std::min(fragmentsPerChunk, range.last - next));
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

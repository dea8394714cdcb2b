// A oneTBB pipeline: a serial stage cuts the index range into chunks, a
// parallel stage flies each chunk, an in-order serial stage tallies and hands
// the chunk on. Integer tallies and the fixed order make every thread count
// give the same bytes.
#include "field/field_run.h"

#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace fragtraj::field {

IndexRange shardRange(std::uint64_t fragments, std::uint64_t shard, std::uint64_t shards) {
  // (shard·fragments)/shards in 128 bits: no overflow for any count.
  const auto edge = [&](std::uint64_t k) {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(k) * fragments / shards);
  };
  return {edge(shard - 1), edge(shard)};
}

FlownFragment flyFragment(const FieldDescription& description, std::uint64_t index) {
  FlownFragment flown;
  flown.draw = drawFragment(description, index);
  const RunOutcome outcome = runCase(flown.draw.entries, FaultPolicy::continueRun);
  flown.impact = impactOf(flown.draw, outcome);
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
  const int threads = options.threads > 0 ? options.threads : tbb::this_task_arena::max_concurrency();
  tbb::task_arena arena(threads);
  arena.execute([&] {
    tbb::parallel_pipeline(
        static_cast<std::size_t>(threads) * 4,
        tbb::make_filter<void, std::shared_ptr<Chunk>>(
            tbb::filter_mode::serial_in_order,
            [&](tbb::flow_control& control) -> std::shared_ptr<Chunk> {
              if (next >= range.last) {
                control.stop();
                return nullptr;
              }
              auto chunk = std::make_shared<Chunk>();
              const std::uint64_t end = std::min(range.last, next + std::min(chunkSize, range.last - next));
              for (std::uint64_t i = next; i < end; ++i) chunk->push_back(FlownFragment{{i, {}, 0}, {}});
              next = end;
              return chunk;
            }) &
            tbb::make_filter<std::shared_ptr<Chunk>, std::shared_ptr<Chunk>>(
                tbb::filter_mode::parallel,
                [&](std::shared_ptr<Chunk> chunk) {
                  for (FlownFragment& fragment : *chunk) fragment = flyFragment(description, fragment.draw.index);
                  return chunk;
                }) &
            tbb::make_filter<std::shared_ptr<Chunk>, void>(
                tbb::filter_mode::serial_in_order, [&](std::shared_ptr<Chunk> chunk) {
                  for (const FlownFragment& fragment : *chunk) tally.add(description, fragment.impact);
                  if (options.sink) options.sink->take(*chunk);
                  done += chunk->size();
                  if (options.progress) options.progress(done);
                }));
  });
  return tally;
}

}  // namespace fragtraj::field

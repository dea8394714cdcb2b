// The ordered pipeline's scheduling alone, apart from the machine's load:
// 2 000 items that wait (sleep, using no core) as long as the mixed workload's
// cases run, scaled down: most 50-150 us, one in a hundred 30 times the median.
// Bounded by memory, as the commands run, against a window of 4 items a
// thread, as they ran before: there the long items stall the threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "parallel/ordered_pipeline.h"

namespace fragtraj {
namespace {

constexpr long itemCount = 2000;

std::chrono::microseconds waitOf(long item) {
  if (item % 100 == 37) return std::chrono::microseconds(3000);
  return std::chrono::microseconds(50 + (item * 7919) % 101);
}

void runItems(benchmark::State& state) {
  const auto threads = static_cast<unsigned>(state.range(0));
  const bool countBounded = state.range(1) != 0;
  // A window of 4 items a thread, as bytes: each item says it holds a share.
  const std::size_t window = orderedWindowBytes;
  const std::size_t itemBytes = countBounded ? window / (4 * threads) : 0;
  for (auto _ : state) {
    long next = 0, finished = 0;
    OrderedStages<long> stages;
    stages.read = [&]() -> std::optional<long> {
      if (next == itemCount) return std::nullopt;
      return next++;
    };
    stages.work = [](long& item) { std::this_thread::sleep_for(waitOf(item)); };
    stages.finish = [&](long&) { ++finished; };
    stages.bytes = [&](const long&) { return itemBytes; };
    runInOrder(stages, threads, window);
    benchmark::DoNotOptimize(finished);
  }
  state.counters["items/s"] = benchmark::Counter(
      static_cast<double>(itemCount) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

// Arguments: threads, then 0 for the memory window, 1 for 4 items a thread.
BENCHMARK(runItems)
    ->Name("BM_OrderedPipelineWaits")
    ->ArgsProduct({{1, 2, 4, 8, 15}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
}  // namespace fragtraj

BENCHMARK_MAIN();

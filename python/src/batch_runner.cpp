// Each case is independent and writes only its own elements, so the order
// the threads take them in cannot change a bit of the result.
#include "batch_runner.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "parallel/thread_count.h"
#include "run_result.h"

namespace fragtraj::python {
namespace {

// RUN(i) for every case index below COUNT, on THREADS threads (0: all cores).
template <typename Run>
void forEachCase(std::size_t count, int threads, const Run& run) {
  const auto runRange = [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) run(i);
  };
  const tbb::blocked_range<std::size_t> all(0, count);
  const unsigned used = threadsFor(threads > 0 ? static_cast<unsigned>(threads) : 0);
  if (used == 1) {
    runRange(all);  // no pool for one thread: the calling thread runs them
    return;
  }
  tbb::task_arena arena(static_cast<int>(used));
  arena.execute([&] { tbb::parallel_for(all, runRange); });
}

}  // namespace

void runBatch(std::span<const EntryValues> cases, FaultPolicy policy, int threads,
              double converge, const CancelFlag& cancel, const StoreOutcome& store) {
  forEachCase(cases.size(), threads, [&](std::size_t i) {
    RunOutcome outcome = runCase(cases[i], policy, nullptr, &cancel);
    checkAgainstOwnFlight(cases[i], outcome, converge, &cancel);
    store(i, outcome);
  });
}

void flyBatch(std::span<const EntryValues> cases, flight::AccurateOptions options, int threads,
              const CancelFlag& cancel, const StoreFlight& store) {
  options.cancel = &cancel;
  forEachCase(cases.size(), threads, [&](std::size_t i) { store(i, flight::flyAccurate(cases[i], options)); });
}

}  // namespace fragtraj::python

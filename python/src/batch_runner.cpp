// Each case is independent and writes only its own elements, so the order
// the threads take them in cannot change a bit of the result.
#include "batch_runner.h"

#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace fragtraj::python {

namespace {

constexpr float noSingle = std::numeric_limits<float>::quiet_NaN();

// What a stopped run stores: it has no results.
constexpr ResultValues nanValues{.range = noSingle,
                                 .yAtRange = noSingle,
                                 .departureAngle = noSingle,
                                 .timeOfFlight = noSingle,
                                 .terminalSpeed = noSingle,
                                 .terminalAngle = noSingle,
                                 .deflection = std::numeric_limits<double>::quiet_NaN(),
                                 .vertexX = noSingle,
                                 .vertexY = noSingle,
                                 .ballisticCoefficient = noSingle};

}  // namespace

void storeResults(const RunOutcome& outcome, std::size_t index, const ResultColumns& columns) {
  const ResultValues& v = outcome.status == RunStatus::stopped ? nanValues : outcome.values;
  columns.range[index] = v.range;
  columns.yAtRange[index] = v.yAtRange;
  columns.departureAngle[index] = v.departureAngle;
  columns.timeOfFlight[index] = v.timeOfFlight;
  columns.terminalSpeed[index] = v.terminalSpeed;
  columns.terminalAngle[index] = v.terminalAngle;
  columns.deflection[index] = v.deflection;
  columns.vertexX[index] = v.vertexX;
  columns.vertexY[index] = v.vertexY;
  columns.ballisticCoefficient[index] = v.ballisticCoefficient;
  columns.steps[index] = outcome.steps;
  columns.status[index] = static_cast<std::uint8_t>(outcome.status);
  columns.faults[index] = outcome.faults;
}

void runBatch(std::span<const EntryValues> cases, FaultPolicy policy, int threads,
              const ResultColumns& columns) {
  const auto runRange = [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i)
      storeResults(runCase(cases[i], policy), i, columns);
  };
  const tbb::blocked_range<std::size_t> all(0, cases.size());
  if (threads == 1) {
    runRange(all);  // no pool for one thread: the calling thread runs them
    return;
  }
  tbb::task_arena arena(threads > 0 ? threads : tbb::task_arena::automatic);
  arena.execute([&] { tbb::parallel_for(all, runRange); });
}

}  // namespace fragtraj::python

// Each case is independent and writes only its own elements, so the order
// the threads take them in cannot change a bit of the result.
#include "batch_runner.h"

#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace fragtraj::python {

void storeResults(const RunOutcome& outcome, std::size_t index, const ResultColumns& columns) {
  const bool stopped = outcome.status == RunStatus::stopped;
  const float none = std::numeric_limits<float>::quiet_NaN();
  const ResultValues& v = outcome.values;
  columns.range[index] = stopped ? none : v.range;
  columns.yAtRange[index] = stopped ? none : v.yAtRange;
  columns.departureAngle[index] = stopped ? none : v.departureAngle;
  columns.timeOfFlight[index] = stopped ? none : v.timeOfFlight;
  columns.terminalSpeed[index] = stopped ? none : v.terminalSpeed;
  columns.terminalAngle[index] = stopped ? none : v.terminalAngle;
  columns.deflection[index] = stopped ? std::numeric_limits<double>::quiet_NaN() : v.deflection;
  columns.vertexX[index] = stopped ? none : v.vertexX;
  columns.vertexY[index] = stopped ? none : v.vertexY;
  columns.ballisticCoefficient[index] = stopped ? none : v.ballisticCoefficient;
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

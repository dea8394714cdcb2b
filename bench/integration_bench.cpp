// The integration's speed: the bare loop, the whole headless run around it,
// and the floor that one extended power per evaluation sets.
#include <benchmark/benchmark.h>

#include <cmath>

#include "model/floating_point.h"
#include "model/integration_loop.h"
#include "model/run_case.h"
#include "model/run_check.h"

namespace fragtraj {
namespace {

// 45 degrees, 800 m/s, 10 g of steel at the standard site, step 0.1.
constexpr EntryValues standardCase{0, 0, 45, 800, 15, 21, 760, 0.5f, 1, 0.01f, 7800, 0, 0, 0.1f};

// No fault is raised in this run; a box would be answered Yes.
class QuietReporter final : public FaultReporter {
 public:
  bool stopRequested() const override { return false; }
  BoxAnswer showMessageBox(const MessageBoxRequest&) override { return BoxAnswer::yes; }
};

void countSteps(benchmark::State& state, long stepsPerRun) {
  const double steps = static_cast<double>(stepsPerRun) * static_cast<double>(state.iterations());
  state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
  // Shown in seconds per evaluation, with an SI prefix (u, n).
  state.counters["per evaluation"] =
      benchmark::Counter(steps * 4, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Integration(benchmark::State& state) {
  setUpFloatingPoint();
  QuietReporter reporter;
  FaultState faults(reporter);
  RunData start{};
  prepareRun(start, standardCase, faults);
  long steps = 0;
  for (auto _ : state) {
    RunData data = start;
    steps = integrateTrajectory(data, faults).steps;
    benchmark::DoNotOptimize(data);
  }
  countSteps(state, steps);
}

// The entry point: preparation, loop, results and their texts.
void BM_RunCase(benchmark::State& state) {
  long steps = 0;
  for (auto _ : state) {
    const RunOutcome outcome = runCase(standardCase);
    steps = outcome.steps;
    benchmark::DoNotOptimize(outcome);
  }
  countSteps(state, steps);
}

// The check alone, on the outcome of the run above: its cost beside BM_RunCase's
// (which holds it).
void BM_CheckRun(benchmark::State& state) {
  const RunOutcome outcome = runCase(standardCase);
  for (auto _ : state) benchmark::DoNotOptimize(checkRun(standardCase, outcome));
}

// The floor: one powl(D, 4.4) per evaluation, D as a climbing fragment meets it.
void BM_PowerFloor(benchmark::State& state) {
  setUpFloatingPoint();
  const long double exponent = static_cast<long double>(4.4);
  double base = 1.0;
  for (auto _ : state) {
    base = base > 0.95 ? base - 1e-7 : 1.0;
    benchmark::DoNotOptimize(std::pow(static_cast<long double>(base), exponent));
  }
  state.counters["per evaluation"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PowerFloor);
BENCHMARK(BM_Integration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fragtraj

BENCHMARK_MAIN();

// The worst-case search's cost: runs and time per case for the maximum range
// at step 1 and 0.1 (the scan on one core and on all) and on the accurate
// flight, solving for a speed (by either flight),
// a 20 x 20 mass x speed maximum-range table on all cores, and the runs per
// search over generated cases with winds.
#include <benchmark/benchmark.h>

#include <tbb/parallel_for.h>


#include "worstcase/entry_grid.h"
#include "worstcase/generated_cases.h"
#include "worstcase/max_range.h"
#include "worstcase/range_solve.h"

namespace fragtraj {
namespace {

// 10 g of steel at 800 m/s from the standard site.
EntryValues steel(float step) { return {0, 0, 45, 800, 15, 21, 760, 0.5f, 1, 0.01f, 7800, 0, 0, step}; }

float stepOf(const benchmark::State& state) { return state.range(0) == 1 ? 1.0f : 0.1f; }

// Times findMaxRange of ENTRIES with SETTINGS, and counts its runs.
void measureMaxRange(benchmark::State& state, const EntryValues& entries, const MaxRangeSettings& settings) {
  long runs = 0;
  for (auto _ : state) {
    const MaxRangeResult r = findMaxRange(entries, settings);
    runs = r.runs;
    benchmark::DoNotOptimize(r.maxRange);
  }
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["cases/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

// ARG 1: step 1 m; 10: step 0.1 m. ARG 2: 0 one core, 1 the scan on all cores.
void BM_MaxRangePerCase(benchmark::State& state) {
  MaxRangeSettings settings;
  settings.parallel = state.range(1) == 1;
  measureMaxRange(state, steel(stepOf(state)), settings);
}

// The same search on the accurate flight (the step plays no part), one core
// and all, against BM_MaxRangePerCase's calculator.
void BM_MaxRangeAccuratePerCase(benchmark::State& state) {
  MaxRangeSettings settings;
  settings.flight = Flight::accurate;
  settings.parallel = state.range(0) == 1;
  measureMaxRange(state, steel(1), settings);
}

// Solving for a speed on the accurate flight, against BM_SolveSpeedPerCase.
void BM_SolveSpeedAccuratePerCase(benchmark::State& state) {
  SolveSettings settings;
  settings.target = 600;
  settings.flight = Flight::accurate;
  long runs = 0;
  for (auto _ : state) {
    const SolveResult r = solveForRange(steel(1), settings);
    runs = r.runs;
    benchmark::DoNotOptimize(r.solutions.front().value);
  }
  state.counters["runs"] = static_cast<double>(runs);
}

void BM_MaxRangeWithEnvelope(benchmark::State& state) {
  for (auto _ : state) {
    SafetyEnvelope envelope(stepOf(state));
    MaxRangeSettings settings;
    settings.envelope = &envelope;
    const MaxRangeResult r = findMaxRange(steel(stepOf(state)), settings);
    benchmark::DoNotOptimize(r.maxRange);
  }
}

void BM_SolveSpeedPerCase(benchmark::State& state) {
  SolveSettings settings;
  settings.target = 600;
  EntryValues entries = steel(stepOf(state));
  long runs = 0;
  for (auto _ : state) {
    const SolveResult r = solveForRange(entries, settings);
    runs = r.runs;
    benchmark::DoNotOptimize(r.solutions.front().value);
  }
  state.counters["runs"] = static_cast<double>(runs);
}

// Mass 1 g to 100 g (log) by speed 200 to 1200 m/s, step 1, every point on
// all cores (and each point's scan too).
void BM_MaxRangeGrid20x20(benchmark::State& state) {
  std::string error;
  const std::vector<GridAxis> axes{*parseGridAxis("mass=0.001:0.1:20:log", error),
                                   *parseGridAxis("speed=200:1200:20", error)};
  const std::size_t points = gridPointCount(axes);
  std::vector<float> ranges(points);
  long runs = 0;
  for (auto _ : state) {
    std::vector<long> pointRuns(points);
    tbb::parallel_for(std::size_t{0}, points, [&](std::size_t i) {
      const MaxRangeResult r = findMaxRange(gridPoint(steel(1), axes, i), {});
      ranges[i] = r.maxRange;
      pointRuns[i] = r.runs;
    });
    runs = 0;
    for (long n : pointRuns) runs += n;
    benchmark::DoNotOptimize(ranges.data());
  }
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["points/s"] = benchmark::Counter(
      static_cast<double>(points * state.iterations()), benchmark::Counter::kIsRate);
}

// Realistic cases with winds at steps 0.1 to 1 (the tests' generator, a fixed
// seed), thrown at 5 to 40 degrees, where the range grows with speed.
std::vector<EntryValues> benchCases() { return generatedCases(64, 2026, 5, 40); }

// Runs per maximum-range search over 64 generated cases, each on all cores.
void BM_MaxRangeGeneratedRuns(benchmark::State& state) {
  const std::vector<EntryValues> cases = benchCases();
  long runs = 0;
  for (auto _ : state) {
    runs = 0;
    for (const EntryValues& c : cases) runs += findMaxRange(c, {}).runs;
  }
  state.counters["runs/case"] = static_cast<double>(runs) / static_cast<double>(cases.size());
}

// Runs per solve for the speed and the form coefficient of 64 generated
// cases, the target their own range, the search starting 37 % above the value.
void BM_SolveGeneratedRuns(benchmark::State& state) {
  const std::vector<EntryValues> cases = benchCases();
  const bool form = state.range(0) == 1;
  const std::size_t entry = *entryIndex(form ? "form_coefficient" : "speed");
  long runs = 0, solved = 0;
  for (auto _ : state) {
    runs = solved = 0;
    for (const EntryValues& c : cases) {
      SolveSettings settings;
      settings.unknown = form ? SolveFor::formCoefficient : SolveFor::speed;
      settings.target = runCase(c).values.range;
      EntryValues start = c;
      start[entry] *= 1.37f;
      const SolveResult r = solveForRange(start, settings);
      runs += r.runs;
      solved += r.solutions.front().status == SolveStatus::solved;
    }
  }
  state.counters["runs/case"] = static_cast<double>(runs) / static_cast<double>(cases.size());
  state.counters["solved"] = static_cast<double>(solved);
}

BENCHMARK(BM_MaxRangePerCase)->Args({1, 0})->Args({1, 1})->Args({10, 0})->Args({10, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaxRangeAccuratePerCase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SolveSpeedAccuratePerCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaxRangeWithEnvelope)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SolveSpeedPerCase)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaxRangeGrid20x20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MaxRangeGeneratedRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SolveGeneratedRuns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace fragtraj

BENCHMARK_MAIN();

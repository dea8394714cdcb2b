// The accurate flight against the calculator's run, one core, on the worked
// example's fragments (examples/shell_field.json as drawn, step 1), and what
// holding every calculator run to its own flight adds to it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "field/field_description.h"
#include "field/fragment_draw.h"
#include "flight/calculator_check.h"

namespace fragtraj {
namespace {

// The entries of the worked example's first COUNT fragments.
std::vector<EntryValues> exampleFragments(std::size_t count) {
  std::ifstream in(std::string(FRAGTRAJ_EXAMPLES) + "/shell_field.json");
  const field::FieldDescription description = field::parseFieldDescription(nlohmann::json::parse(in));
  std::vector<EntryValues> fragments;
  for (std::size_t i = 0; i < count; ++i) fragments.push_back(field::drawFragment(description, i).entries);
  return fragments;
}

constexpr std::size_t fragmentCount = 200;

void perFragment(benchmark::State& state, std::size_t flown) {
  state.counters["fragments/s"] = benchmark::Counter(
      static_cast<double>(flown) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["us/fragment"] = benchmark::Counter(
      static_cast<double>(flown) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

void BM_CalculatorRun(benchmark::State& state) {
  const std::vector<EntryValues> fragments = exampleFragments(fragmentCount);
  for (auto _ : state)
    for (const EntryValues& e : fragments) benchmark::DoNotOptimize(runCase(e));
  perFragment(state, fragments.size());
}
BENCHMARK(BM_CalculatorRun)->Unit(benchmark::kMillisecond);

// The same run and its check against its own launch state flown accurately.
void BM_CalculatorRunChecked(benchmark::State& state) {
  const std::vector<EntryValues> fragments = exampleFragments(fragmentCount);
  for (auto _ : state)
    for (const EntryValues& e : fragments) {
      const RunOutcome outcome = runCase(e);
      benchmark::DoNotOptimize(flight::checkCalculatorRun(e, outcome));
    }
  perFragment(state, fragments.size());
}
BENCHMARK(BM_CalculatorRunChecked)->Unit(benchmark::kMillisecond);

// The accurate flight at rtol 10^-6, 10^-8 (the default) and 10^-10, as a
// field flies it (its numbers, no texts), with its steps and evaluations.
void BM_AccurateFlight(benchmark::State& state) {
  const std::vector<EntryValues> fragments = exampleFragments(fragmentCount);
  flight::AccurateOptions options;
  options.rtol = std::pow(10.0, -static_cast<double>(state.range(0)));
  flight::StepCounts counts;
  for (auto _ : state)
    for (const EntryValues& e : fragments) {
      const flight::AccurateOutcome outcome = flight::flyAccurateNumbers(e, options);
      counts.accepted += outcome.steps.accepted;
      counts.evaluations += outcome.steps.evaluations;
    }
  perFragment(state, fragments.size());
  const double flights = static_cast<double>(fragments.size()) * static_cast<double>(state.iterations());
  state.counters["steps/fragment"] = static_cast<double>(counts.accepted) / flights;
  state.counters["evaluations/fragment"] = static_cast<double>(counts.evaluations) / flights;
}
BENCHMARK(BM_AccurateFlight)->Arg(6)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fragtraj

BENCHMARK_MAIN();

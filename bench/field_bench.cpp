// The field's speed: one fragment at a time without the pipeline (the
// single-run rate), and the whole pipeline on one and on every core.
#include <benchmark/benchmark.h>

#include <oneapi/tbb/info.h>

#include <fstream>
#include <string>

#include "field/field_run.h"

namespace fragtraj::field {
namespace {

// The README's worked example (step 1), read from the source tree.
FieldDescription exampleDescription() {
  std::ifstream in(std::string(FRAGTRAJ_EXAMPLES) + "/shell_field.json");
  return parseFieldDescription(nlohmann::json::parse(in));
}

// Enough fragments that the slowest few do not leave cores idle at the end.
constexpr std::uint64_t fragmentsPerIteration = 20000;

void countFragments(benchmark::State& state, std::uint64_t fragments) {
  state.counters["fragments/s"] = benchmark::Counter(
      static_cast<double>(fragments) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void BM_FragmentsOneByOne(benchmark::State& state) {
  const FieldDescription description = exampleDescription();
  for (auto _ : state) {
    for (std::uint64_t i = 0; i < fragmentsPerIteration / 10; ++i)
      benchmark::DoNotOptimize(flyFragment(description, i));
  }
  countFragments(state, fragmentsPerIteration / 10);
}
BENCHMARK(BM_FragmentsOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Field(benchmark::State& state) {
  const FieldDescription description = exampleDescription();
  const auto threads = static_cast<unsigned>(state.range(0));
  const std::uint64_t fragments = threads == 1 ? fragmentsPerIteration / 10 : fragmentsPerIteration;
  for (auto _ : state)
    benchmark::DoNotOptimize(simulateField(description, {0, fragments}, {threads, nullptr, {}}));
  countFragments(state, fragments);
}
BENCHMARK(BM_Field)->Arg(1)->Arg(4)->Arg(8)->Arg(tbb::info::default_concurrency())->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace fragtraj::field

BENCHMARK_MAIN();

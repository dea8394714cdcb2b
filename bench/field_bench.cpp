// The field's speed: one fragment at a time without the pipeline (the
// single-run rate), and the whole pipeline on one and on every core; and
// what drawing the worked example's rings on a map costs.
#include <benchmark/benchmark.h>

#include <oneapi/tbb/info.h>

#include <fstream>
#include <string>

#include "field/field_run.h"
#include "field/rings_map.h"

namespace fragtraj::field {
namespace {

// The README's worked example (step 1), read from the source tree; or the
// same field at a site on a grid.
FieldDescription exampleDescription(const char* file = "shell_field.json") {
  std::ifstream in(std::string(FRAGTRAJ_EXAMPLES) + "/" + file);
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

// rings.geojson of 1600 cells to 2 km: the geodesics and the text, not the flight.
void BM_RingsMap(benchmark::State& state) {
  const FieldDescription description = exampleDescription("shell_field_site.json");
  const FieldTally tally = simulateField(description, {0, 2000}, {0, nullptr, {}});
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string map = ringsGeoJson(description, tally);
    bytes = map.size();
    benchmark::DoNotOptimize(map.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_RingsMap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace fragtraj::field

BENCHMARK_MAIN();

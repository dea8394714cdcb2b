// The field's speed by each flight: one fragment at a time without the
// pipeline (the single-run rate), and the whole pipeline on one and on every
// core; and what drawing the worked example's rings on a map costs.
#include <benchmark/benchmark.h>

#include <oneapi/tbb/info.h>

#include <fstream>
#include <string>

#include "field/field_run.h"
#include "field/rings_map.h"

namespace fragtraj::field {
namespace {

// The README's worked example (step 1), read from the source tree, flown
// by FLIGHT; or the same field at a site on a grid.
FieldDescription exampleDescription(const char* file = "shell_field.json", Flight flight = Flight::accurate) {
  std::ifstream in(std::string(FRAGTRAJ_EXAMPLES) + "/" + file);
  nlohmann::json given = nlohmann::json::parse(in);
  given["flight"] = std::string(flightName(flight));
  return parseFieldDescription(given);
}

// The flight of a benchmark's first argument: 0 accurate, 1 the calculator.
Flight flightOf(const benchmark::State& state) { return state.range(0) == 0 ? Flight::accurate : Flight::calculator; }

// Enough fragments that the slowest few do not leave cores idle at the end;
// the accurate flight takes about a hundredth of the calculator's time.
std::uint64_t fragmentsPerIteration(Flight flight) { return flight == Flight::accurate ? 1'000'000 : 20000; }

void countFragments(benchmark::State& state, std::uint64_t fragments) {
  state.counters["fragments/s"] = benchmark::Counter(
      static_cast<double>(fragments) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

// The same fragments (the field's first 2000) by each flight, one core.
void BM_FragmentsOneByOne(benchmark::State& state) {
  const Flight flight = flightOf(state);
  const FieldDescription description = exampleDescription("shell_field.json", flight);
  const std::uint64_t fragments = 2000;
  for (auto _ : state) {
    for (std::uint64_t i = 0; i < fragments; ++i) benchmark::DoNotOptimize(flyFragment(description, i));
  }
  countFragments(state, fragments);
  state.SetLabel(std::string(flightName(flight)));
}
BENCHMARK(BM_FragmentsOneByOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Field(benchmark::State& state) {
  const Flight flight = flightOf(state);
  const FieldDescription description = exampleDescription("shell_field.json", flight);
  const auto threads = static_cast<unsigned>(state.range(1));
  const std::uint64_t fragments = fragmentsPerIteration(flight) / (threads == 1 ? 10 : 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(simulateField(description, {0, fragments}, {threads, nullptr, {}}));
  countFragments(state, fragments);
  state.SetLabel(std::string(flightName(flight)));
}
BENCHMARK(BM_Field)
    ->ArgsProduct({{0, 1}, {1, 4, 8, tbb::info::default_concurrency()}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

// The headless commands' speed: 10^4 realistic cases at step 1 through the
// real reader, runner and writers, against the bare integration of the same
// cases; batch on 1, 2, 4, 8 and all threads; table writing every step.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <tbb/info.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cases/case_reader.h"
#include "cases/record_writer.h"
#include "commands/case_work.h"
#include "model/floating_point.h"
#include "model/run_case.h"

namespace fragtraj {
namespace {

constexpr long caseCount = 10000;

// Fragments as a siting study meets them: 5-85 degrees, 150-1200 m/s, 1 g to
// 1 kg of steel or aluminium, site air and winds varied, step 1.
std::string realisticCases() {
  std::string text =
      "id,launch_x,launch_y,angle,speed,air_temperature,propellant_temperature,pressure,humidity,"
      "form_coefficient,mass,density,range_wind,cross_wind,step\n";
  const char* masses[] = {".001", ".005", ".01", ".05", ".1", ".5", "1"};
  const char* densities[] = {"7800", "2700"};
  for (long i = 0; i < caseCount; ++i) {
    text += std::to_string(i) + ",0," + std::to_string(i % 4 * 5) + "," + std::to_string(5 + i % 81) +
            "," + std::to_string(150 + (i * 37) % 1051) + "," + std::to_string(-10 + i % 41) + ",21," +
            std::to_string(700 + i % 80) + ",." + std::to_string(i % 10) + ",1," + masses[i % 7] + "," +
            densities[i % 2] + "," + std::to_string(i % 9 - 4) + "," + std::to_string(i % 7 - 3) + ",1\n";
  }
  return text;
}

const std::string& caseFile() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("fragtraj-bench-" + std::to_string(getpid()) + ".csv")).string();
    std::ofstream(file) << realisticCases();
    std::atexit([] { std::filesystem::remove(caseFile()); });
    return file;
  }();
  return path;
}

std::unique_ptr<CaseReader> openBenchCases() {
  CaseSource source;
  source.path = caseFile();
  return openCases(source);
}

void countCases(benchmark::State& state) {
  state.counters["cases/s"] = benchmark::Counter(
      static_cast<double>(caseCount) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

// No fault is raised by these cases; a box would be answered Yes.
class QuietReporter final : public FaultReporter {
 public:
  bool stopRequested() const override { return false; }
  BoxAnswer showMessageBox(const MessageBoxRequest&) override { return BoxAnswer::yes; }
};

// The floor: only the preparation and the integration loop, one thread,
// the cases already in memory.
void BM_BareIntegration(benchmark::State& state) {
  std::vector<EntryValues> cases;
  const auto reader = openBenchCases();
  while (auto c = reader->next()) cases.push_back(c->values);
  setUpFloatingPoint();
  QuietReporter reporter;
  for (auto _ : state) {
    for (const EntryValues& entries : cases) {
      FaultState faults(reporter);
      RunData data{};
      prepareRun(data, entries, faults);
      benchmark::DoNotOptimize(integrateTrajectory(data, faults).steps);
    }
  }
  countCases(state);
}

// The whole command: read the CSV, run, write records to /dev/null.
void runCommand(benchmark::State& state, bool table) {
  const unsigned threads = state.range(0) > 0 ? static_cast<unsigned>(state.range(0))
                                              : static_cast<unsigned>(tbb::info::default_concurrency());
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (auto _ : state) {
    const auto reader = openBenchCases();
    const RecordWriter writer(RecordFormat::csv, reader->carriedNames());
    OutputSink sink(devNull);
    const CaseWork work = table ? tableWork(writer, 1, FaultPolicy::continueRun)
                                : batchWork(writer, FaultPolicy::continueRun);
    benchmark::DoNotOptimize(runCasesInOrder(*reader, sink, RunnerOptions{threads, true, "bench"}, work));
  }
  ::close(devNull);
  countCases(state);
  state.counters["threads"] = threads;
}

void BM_Batch(benchmark::State& state) { runCommand(state, false); }
void BM_TableEveryStep(benchmark::State& state) { runCommand(state, true); }

BENCHMARK(BM_BareIntegration)->Unit(benchmark::kMillisecond)->Iterations(3);
// 0 stands for all cores.
BENCHMARK(BM_Batch)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->UseRealTime();
BENCHMARK(BM_TableEveryStep)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace fragtraj

BENCHMARK_MAIN();

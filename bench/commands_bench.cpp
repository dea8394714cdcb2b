// The headless commands' speed: 10^4 realistic cases at step 1 through the
// real reader, runner and writers, against the bare integration of the same
// cases; batch on 1, 2, 4, 8 and all threads; table writing every step. Beside
// them a mixed workload, 2 000 cases whose lengths span 30 times the median
// (a few heavy pieces thrown high among light ones), and as many equal cases
// of the median's length: on every core the mixed one should scale as well.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <tbb/info.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cases/case_reader.h"
#include "commands/record_writer.h"
#include "commands/case_work.h"
#include "model/floating_point.h"
#include "model/run_case.h"

namespace fragtraj {
namespace {

const char* const caseHeader =
    "id,launch_x,launch_y,angle,speed,air_temperature,propellant_temperature,pressure,humidity,"
    "form_coefficient,mass,density,range_wind,cross_wind,step\n";

// Fragments as a siting study meets them: 5-85 degrees, 150-1200 m/s, 1 g to
// 1 kg of steel or aluminium, site air and winds varied, step 1.
std::string realisticCases(long count) {
  std::string text = caseHeader;
  const char* masses[] = {".001", ".005", ".01", ".05", ".1", ".5", "1"};
  const char* densities[] = {"7800", "2700"};
  for (long i = 0; i < count; ++i) {
    text += std::to_string(i) + ",0," + std::to_string(i % 4 * 5) + "," + std::to_string(5 + i % 81) +
            "," + std::to_string(150 + (i * 37) % 1051) + "," + std::to_string(-10 + i % 41) + ",21," +
            std::to_string(700 + i % 80) + ",." + std::to_string(i % 10) + ",1," + masses[i % 7] + "," +
            densities[i % 2] + "," + std::to_string(i % 9 - 4) + "," + std::to_string(i % 7 - 3) + ",1\n";
  }
  return text;
}

// A number in [0, 1) drawn from case I's draw K (splitmix64: the same on
// every machine).
double draw(long i, int k) {
  std::uint64_t x = static_cast<std::uint64_t>(i) * 16 + static_cast<std::uint64_t>(k) + 0x9E3779B97F4A7C15;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
  x ^= x >> 31;
  return static_cast<double>(x >> 11) / 9007199254740992.0;
}

std::string number(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// Mostly light fragments, slow and low (the speed and mass skewed to the
// small end), one in a hundred a heavy piece thrown high: at step 1 the runs
// take 21 to 9 683 steps, median 295.
std::string mixedCases(long count) {
  std::string text = caseHeader;
  for (long i = 0; i < count; ++i) {
    double angle = 5 + 80 * draw(i, 0), speed = 150 * std::pow(10, 0.9 * std::pow(draw(i, 1), 2));
    double mass = std::pow(10, -3 + 3 * std::pow(draw(i, 2), 2));
    double density = draw(i, 3) < 0.5 ? 7800 : 2700, form = 0.5 + draw(i, 4);
    double height = 1000 * std::pow(draw(i, 5), 8);
    const double pressure = 600 + 180 * draw(i, 6);
    if (draw(i, 7) < 0.01) {
      angle = 60 + 20 * draw(i, 0), speed = 1000 + 200 * draw(i, 1), mass = 2 + 8 * draw(i, 2);
      density = 7800, form = 0.5, height = 300 + 300 * draw(i, 5);
    }
    text += std::to_string(i) + ",0," + number(height, 0) + "," + number(angle, 1) + "," +
            number(speed, 0) + ",15,21," + number(pressure, 0) + ",.5," + number(form, 2) + "," +
            number(mass, 4) + "," + number(density, 0) + ",0,0,1\n";
  }
  return text;
}

// The median mixed case's length (308 steps), every case alike.
std::string equalCases(long count) {
  std::string text = caseHeader;
  for (long i = 0; i < count; ++i) text += std::to_string(i) + ",0,0,10,180,15,21,760,.5,1,.01,7800,0,0,1\n";
  return text;
}

struct Workload {
  long cases;
  std::string (*text)(long count);
};

const Workload realistic{10000, realisticCases}, mixed{2000, mixedCases}, equal{2000, equalCases};

const std::string& caseFile(const Workload& workload) {
  static std::vector<std::pair<const Workload*, std::string>> written;
  for (const auto& [which, path] : written)
    if (which == &workload) return path;
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("fragtraj-bench-" + std::to_string(getpid()) + "-" +
                             std::to_string(written.size()) + ".csv")).string();
  std::ofstream(file) << workload.text(workload.cases);
  if (written.empty())
    std::atexit([] {
      for (const auto& entry : written) std::filesystem::remove(entry.second);
    });
  return written.emplace_back(&workload, file).second;
}

std::unique_ptr<CaseReader> openBenchCases(const Workload& workload = realistic) {
  CaseSource source;
  source.path = caseFile(workload);
  return openCases(source);
}

void countCases(benchmark::State& state, const Workload& workload = realistic) {
  state.counters["cases/s"] = benchmark::Counter(
      static_cast<double>(workload.cases) * static_cast<double>(state.iterations()),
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
void runCommand(benchmark::State& state, bool table, const Workload& workload = realistic) {
  const unsigned threads = state.range(0) > 0 ? static_cast<unsigned>(state.range(0))
                                              : static_cast<unsigned>(tbb::info::default_concurrency());
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (auto _ : state) {
    const auto reader = openBenchCases(workload);
    const RecordWriter writer(RecordFormat::csv, reader->carriedNames());
    OutputSink sink(devNull);
    RunChecking checking;
    checking.command = table ? "table" : "batch";
    const CaseWork work = table ? tableWork(writer, 1, checking) : batchWork(writer, checking);
    benchmark::DoNotOptimize(runCasesInOrder(*reader, sink, RunnerOptions{threads, true, "bench"}, work));
  }
  ::close(devNull);
  countCases(state, workload);
  state.counters["threads"] = threads;
}

void BM_Batch(benchmark::State& state) { runCommand(state, false); }
void BM_TableEveryStep(benchmark::State& state) { runCommand(state, true); }
void BM_BatchMixed(benchmark::State& state) { runCommand(state, false, mixed); }
void BM_BatchEqual(benchmark::State& state) { runCommand(state, false, equal); }

BENCHMARK(BM_BareIntegration)->Unit(benchmark::kMillisecond)->Iterations(3);
// 0 stands for all cores.
BENCHMARK(BM_Batch)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->UseRealTime();
BENCHMARK(BM_BatchMixed)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->UseRealTime();
BENCHMARK(BM_BatchEqual)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->UseRealTime();
BENCHMARK(BM_TableEveryStep)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace fragtraj

BENCHMARK_MAIN();

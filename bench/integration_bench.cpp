// Speed of a whole integration (45 degrees, 800 m/s, 10 g of steel, step 0.1)
// in the product's form and in a direct transcription, against the floor of
// one extended 4.4 power per derivative evaluation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../tests/model/derivatives_as_written.h"
#include "../tests/model/model_fixture.h"
#include "run/floating_point.h"
#include "run/run_driver.h"

namespace fragtraj {
namespace {

// No fault is raised in this run; a box would be answered Yes.
class QuietReporter final : public FaultReporter {
 public:
  bool stopRequested() const override { return false; }
  BoxAnswer showMessageBox(const MessageBoxRequest&) override { return BoxAnswer::yes; }
};

RunData launch(FaultState& faults) { return testing::preparedRun(testing::Entries{}, faults); }

// The run driver's loop around the transcribed step.
void integrateAsWritten(RunData& data, FaultState& faults) {
  data.slopeBeforeStep = data.p;
  do {
    reference::rungeKuttaStepAsWritten(data, faults);
    recordVertex(data, faults);
  } while (!stopRuleHolds(data) && !stopRuleCanNeverHold(data));
}

long stepsOf(const RunData& start, const RunData& end) {
  return std::lround((end.x - start.x) / start.integrationStep);
}

template <void (*integrate)(RunData&, FaultState&)>
void wholeIntegration(benchmark::State& state) {
  setUpFloatingPoint();
  QuietReporter reporter;
  FaultState faults(reporter);
  const RunData start = launch(faults);
  RunData end{};
  for (auto _ : state) {
    RunData data = start;
    integrate(data, faults);
    benchmark::DoNotOptimize(data);
    end = data;
  }
  const double steps = static_cast<double>(stepsOf(start, end)) * state.iterations();
  state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
  // Shown in seconds per evaluation, with an SI prefix (u, n).
  state.counters["per evaluation"] =
      benchmark::Counter(steps * 4, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void productForm(RunData& data, FaultState& faults) { integrateTrajectory(data, faults); }

void BM_IntegrationProduct(benchmark::State& state) { wholeIntegration<productForm>(state); }
void BM_IntegrationAsWritten(benchmark::State& state) { wholeIntegration<integrateAsWritten>(state); }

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

// Both forms must end in the same state, bit for bit, or the comparison is void.
void checkBothFormsAgree() {
  QuietReporter reporter;
  FaultState faults(reporter);
  RunData product = launch(faults), written = product;
  productForm(product, faults);
  integrateAsWritten(written, faults);
  if (std::memcmp(&product, &written, sizeof(RunData)) != 0) {
    std::fprintf(stderr, "the two forms disagree\n");
    std::exit(1);
  }
}

BENCHMARK(BM_PowerFloor);
BENCHMARK(BM_IntegrationProduct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegrationAsWritten)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fragtraj

int main(int argc, char** argv) {
  fragtraj::setUpFloatingPoint();
  fragtraj::checkBothFormsAgree();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

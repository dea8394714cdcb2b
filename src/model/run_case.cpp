// The run from the entries to the results: the same statements, in the same
// order and with the same numbers, whether the entries are typed or given.
#include "model/run_case.h"

#include <cmath>
#include <optional>

#include <new>

#include "model/floating_point.h"
#include "model/site_conditions.h"

namespace fragtraj {

// Counts every fault but stores only the first keptFaultCount, so faultCount can exceed
// faults.size(). The step recorded is outcome_.steps, which the loop updates as each step begins;
// a fault before the loop therefore carries 0.
BoxAnswer HeadlessReporter::reportFault(unsigned code, StatementNumber statement) {
  ++outcome_.faultCount;
  if (outcome_.faults.size() < keptFaultCount)
    outcome_.faults.push_back(FaultRecord{code, statement, outcome_.steps});
  return policy_ == FaultPolicy::continueRun ? BoxAnswer::yes : BoxAnswer::no;
}

void setEquationsAndColours(RunData& data, FaultState& faults) {
  data.equationCount = 4;
  faults.afterStatement(3);
  data.foregroundColour = 7;
  faults.afterStatement(4);
  data.backgroundColour = 0;
  faults.afterStatement(5);
}

std::string_view statusName(RunStatus status) {
  switch (status) {
    case RunStatus::landed: return "landed";
    case RunStatus::ended: return "ended";
    case RunStatus::stopped: return "stopped";
  }
  // Reached only by a value outside the enumerators; with no default above, a compiler can still
  // warn about an unhandled one.
  return "stopped";
}

void GivenEntries::readEntry(RunData& data, std::size_t entry, StatementNumber firstStatement) {
  // A given entry has no place or prompt to set, so only the third of its statements, the number,
  // is checked.
  entryField(data, entry) = values_[entry];
  faults_.afterStatement(firstStatement + 2);
}

namespace {

// Entries FIRST..LAST, three statements each from FIRST_STATEMENT on.
void readEntries(EntrySource& entries, RunData& data, std::size_t first, std::size_t last,
                 StatementNumber firstStatement) {
  // Entry 10 in the batch that starts at entry 0 and statement 55 gets 55 + 3 * 10 = 85, so its
  // number is checked at 87, just before statement 88.
  for (std::size_t entry = first; entry <= last; ++entry)
    entries.readEntry(data, entry,
                      firstStatement + 3 * static_cast<StatementNumber>(entry - first));
}

}  // namespace

// The order matters: the fragment's coefficients are computed from the first batch of entries, and
// the site and launch state only once the last entry is stored.
void prepareRun(RunData& data, EntrySource& entries, FaultState& faults) {
  setStandardConditions(data, faults);
  entries.beginEntries(data);
  readEntries(entries, data, 0, entriesBeforeFragment - 1, 55);
  computeFragmentCoefficients(data, faults);
  faults.afterStatement(88);
  readEntries(entries, data, entriesBeforeFragment, entryCount - 1, 89);
  computeSiteAndLaunchState(data, faults);
  faults.afterStatement(98);
  entries.endEntries();
}

void prepareRun(RunData& data, const EntryValues& entries, FaultState& faults) {
  setEquationsAndColours(data, faults);
  GivenEntries given(entries, faults);
  prepareRun(data, given, faults);
}

void computeResults(RunOutcome& outcome, FaultState& faults) {
  for (std::size_t row = 0; row < reportRowCount; ++row) {
    outcome.reportPieces[row] = resultPieces(outcome.final, row, outcome.values, faults);
    outcome.report[row] = reportRowText(row, outcome.reportPieces[row]);
    // The check follows the storing of value and text, so a run stopped here leaves earlier rows
    // filled in.
    faults.afterStatement(reportRows[row].statement + 1);
  }
}

// Statements 8 and 9 of the run follow the entries and the loop.
void runCase(EntrySource& entries, FaultState& faults, RunOutcome& outcome,
             StepObserver* observer) {
  prepareRun(outcome.final, entries, faults);
  faults.afterStatement(8);
  // Taken before the loop, which overwrites u and p in the same RunData; checkRun later needs the
  // launch values. With u = 30 and p = 0.75 the speed is 30 * 1.25 = 37.5.
  const double u = outcome.final.u;
  const double p = outcome.final.p;
  outcome.launchAirSpeed = std::fabs(u) * std::sqrt(1 + p * p);
  const LoopEnd end = integrateTrajectory(outcome.final, faults, observer, &outcome.steps);
  outcome.status = end.landed ? RunStatus::landed : RunStatus::ended;
  outcome.leastHorizontalSpeed = end.leastHorizontalSpeed;
  outcome.leastHorizontalSpeedStep = end.leastHorizontalSpeedStep;
  outcome.firstStepUnderGround = end.firstStepUnderGround;
  faults.afterStatement(9);
  computeResults(outcome, faults);
}

namespace {

// Passes every step on, and ends the run once its cancel flag is set.
class CancelWatch final : public StepObserver {
 public:
  CancelWatch(const CancelFlag& cancel, StepObserver* next) : cancel_(cancel), next_(next) {}
  void afterStep(const RunData& data, long step, bool vertex) override {
    // Tested before passing the step on, so the next observer never sees a step after cancellation
    // is noticed. Relaxed order suffices because the flag guards no other data.
    if (cancel_.load(std::memory_order_relaxed)) throw RunCancelled{};
    if (next_ != nullptr) next_->afterStep(data, step, vertex);
  }

 private:
  const CancelFlag& cancel_;
  StepObserver* next_;
};

}  // namespace

RunOutcome runCase(const EntryValues& entries, FaultPolicy policy, StepObserver* observer,
                   const CancelFlag* cancel) {
  // Declared at function scope because observer may point into it until the run ends.
  std::optional<CancelWatch> watch;
  if (cancel != nullptr) {
    if (cancel->load(std::memory_order_relaxed)) throw RunCancelled{};
    // The watch takes the caller's observer as its next one before observer is redirected to the
    // watch.
    observer = &watch.emplace(*cancel, observer);
  }
  setUpFloatingPoint();
  RunOutcome outcome;
  HeadlessReporter reporter(policy, outcome);
  FaultState faults(reporter);
  // RunCancelled is not caught here, so a cancelled run returns no outcome.
  try {
    setEquationsAndColours(outcome.final, faults);
    GivenEntries given(entries, faults);
    runCase(given, faults, outcome, observer);
  } catch (const RunEnded& end) {
    if (end.exitStatus != 0) throw std::bad_alloc();  // only a box without memory ends so
    // Needed although stopped is the default: a fault in the results comes after the status was
    // set to landed or ended. Partial results are cleared, while the final state, steps and faults
    // stay.
    outcome.status = RunStatus::stopped;
    outcome.values = ResultValues{};
    outcome.report = {};
    outcome.reportPieces = {};
  }
  // Runs after the catch because the check depends on the final status and results.
  outcome.check = checkRun(entries, outcome);
  outcome.warnings = entryWarnings(entries);
  return outcome;
}

}  // namespace fragtraj

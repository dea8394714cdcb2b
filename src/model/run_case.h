// One case from its entries to its outcome: the run of the calculator, with
// the entries typed on the form or given whole. The interactive run, every
// headless command, the Python module and the fragment field run through it.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "model/entries.h"
#include "model/entry_warnings.h"
#include "model/integration_loop.h"
#include "model/results.h"
#include "model/run_check.h"
#include "model/run_data.h"

namespace fragtraj {

// How a headless run answers the fault boxes the interactive user would see.
enum class FaultPolicy { continueRun, stopRun };  // Yes to every box; No to the first

enum class RunStatus {
  landed,   // the stop rule held
  ended,    // the loop ended because the stop rule could never hold
  stopped,  // a fault was answered No: no results
};

// The status as records and the Python module name it.
std::string_view statusName(RunStatus status);

// A run keeps this many of its faults, the first ones, and counts them all: a
// steep or faulty run can meet millions, and memory holds no more than a
// record writes.
inline constexpr std::size_t keptFaultCount = 100;

struct RunOutcome {
  RunStatus status = RunStatus::stopped;
  RunData final{};  // the state when the run ended
  long steps = 0;
  std::vector<FaultRecord> faults;  // the first keptFaultCount faults met, in order
  long faultCount = 0;              // every fault met
  // The least horizontal speed relative to the air, at launch or after any
  // step, and the step that first had it (0: the launch).
  float leastHorizontalSpeed = 0;
  long leastHorizontalSpeedStep = 0;
  // The first step under the ground, going down, short of the stop rule (0: none).
  long firstStepUnderGround = 0;
  // The launch speed relative to the air as the launch state holds it,
  // |u|·sqrt(1 + p²): the energy the fragment starts with in the air's frame.
  double launchAirSpeed = 0;
  RunCheck check;  // a headless run's check of itself (not the interactive run's)
  EntryWarnings warnings;  // a headless run's entries no real case holds
  ResultValues values;              // set unless stopped
  std::array<std::string, reportRowCount> report;  // the nine rows as the panel shows them
  // Each row's texts after its label, as the panel places them one by one.
  std::array<std::vector<std::string>, reportRowCount> reportPieces;
};

// Where a run's entries come from: the form, where they are typed, or a case
// given whole. Between them the run works out the fragment's coefficients
// (after the eleventh) and the site and launch state (after the last).
class EntrySource {
 public:
  virtual ~EntrySource() = default;
  // After the standard conditions, before the first entry.
  virtual void beginEntries(RunData&) {}
  // Entry ENTRY (0-based, the form's order) into its field: statements
  // FIRST_STATEMENT to FIRST_STATEMENT + 2 (the place, the prompt, the number).
  virtual void readEntry(RunData& data, std::size_t entry, StatementNumber firstStatement) = 0;
  // After the launch state.
  virtual void endEntries() {}
};

// Entries given as singles, stored as the form stores typed ones.
class GivenEntries final : public EntrySource {
 public:
  GivenEntries(const EntryValues& values, FaultState& faults) : values_(values), faults_(faults) {}
  void readEntry(RunData& data, std::size_t entry, StatementNumber firstStatement) override;

 private:
  const EntryValues& values_;
  FaultState& faults_;
};

// The answer a headless run gives to every fault, and the record of them in
// OUTCOME's faults and their count.
class HeadlessReporter final : public FaultReporter {
 public:
  HeadlessReporter(FaultPolicy policy, RunOutcome& outcome) : policy_(policy), outcome_(outcome) {}

  bool stopRequested() const override { return false; }
  BoxAnswer showMessageBox(const MessageBoxRequest&) override { return BoxAnswer::notShown; }
  BoxAnswer reportFault(unsigned code, StatementNumber statement) override;

 private:
  FaultPolicy policy_;
  RunOutcome& outcome_;
};

// Statements 3-5, before the form: the four equations and the colours.
void setEquationsAndColours(RunData& data, FaultState& faults);

// Statements 50-98: the standard conditions, the entries, the fragment's
// coefficients and the site and launch state: RunData up to the first step.
void prepareRun(RunData& data, EntrySource& entries, FaultState& faults);
void prepareRun(RunData& data, const EntryValues& entries, FaultState& faults);

// The nine results of OUTCOME's final state, each row's value checked at its
// statement (172, 174, ... 188).
void computeResults(RunOutcome& outcome, FaultState& faults);

// The run from its entries to its results into OUTCOME, whose RunData holds
// the equation count and colours already. The step count is kept as the
// steps begin, so a fault reporter can read the step in progress. A fault
// answered No, or a stop, ends it by throwing RunEnded, as every check does.
void runCase(EntrySource& entries, FaultState& faults, RunOutcome& outcome,
             StepObserver* observer = nullptr);

// CancelFlag (model/run_check.h) ends the runs that watch it by throwing this.
struct RunCancelled {};

// Runs one case given whole, its faults answered by POLICY, and checks it;
// OBSERVER, when given, sees the state after every step. With CANCEL, a run
// throws RunCancelled once the flag is set, before it starts or after a step.
RunOutcome runCase(const EntryValues& entries, FaultPolicy policy = FaultPolicy::continueRun,
                   StepObserver* observer = nullptr, const CancelFlag* cancel = nullptr);

}  // namespace fragtraj

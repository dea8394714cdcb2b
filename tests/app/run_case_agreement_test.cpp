// The headless entry point against the interactive run on a scripted
// display: for the same keys and answers, the same final state, the same
// faults at the same statements and the report rows exactly as the screen
// shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/interactive_run.h"
#include "base/entry_check.h"
#include "model/run_case.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::TestConsole;

// One run, made both ways. The policy stands for the answer given to a fault box: continueRun for
// Yes, stopRun for No. STATUS is what the headless run must return.
struct Case {
  const char* name;
  const char* entries;  // the fourteen texts as typed
  FaultPolicy policy;
  RunStatus status;
};

// The texts must be as many as EntryValues holds: a read past the end fails and leaves the last
// text in place, which would then fill the remaining entries. Whether a text was accepted is not
// looked at, and a refused one counts as 0.
EntryValues valuesOf(const char* texts) {
  std::istringstream in(texts);
  EntryValues values{};
  std::string text;
  for (float& value : values) {
    in >> text;
    value = checkEntry(text).value;
  }
  return values;
}

// Ends each text with a carriage return, the Enter key: "0 0 45" becomes 0, Enter, 0, Enter, 45,
// Enter. Both runs are fed from the same string, so their inputs cannot drift apart.
std::string keysOf(const char* texts) {
  std::istringstream in(texts);
  std::string keys, text;
  while (in >> text) keys += text + "\r";
  return keys;
}

// Pairs marked Yes and No have the same entries and differ only in policy, so the same fault is
// seen both passed over and ending the run. The last two vary only the final entry, the step, from
// the standard case.
const Case cases[] = {
    {"standard", "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1", FaultPolicy::continueRun,
     RunStatus::landed},
    {"winds", "0 0 30 600 15 21 760 .5 1 .01 7800 2 3 1", FaultPolicy::continueRun,
     RunStatus::landed},
    {"negative mass, Yes", "0 0 45 800 15 21 760 .5 1 -.01 7800 0 0 1",
     FaultPolicy::continueRun, RunStatus::landed},
    {"negative mass, No", "0 0 45 800 15 21 760 .5 1 -.01 7800 0 0 1", FaultPolicy::stopRun,
     RunStatus::stopped},
    {"wind equal to speed, Yes", "0 0 0 799.9 15 21 760 .5 1 .01 7800 799.9 0 1",
     FaultPolicy::continueRun, RunStatus::ended},
    {"wind equal to speed, No", "0 0 0 799.9 15 21 760 .5 1 .01 7800 799.9 0 1",
     FaultPolicy::stopRun, RunStatus::stopped},
    {"air below absolute zero, Yes", "0 0 45 300 -300 21 760 .5 1 .01 7800 0 0 10",
     FaultPolicy::continueRun, RunStatus::landed},
    {"air below absolute zero, No", "0 0 45 300 -300 21 760 .5 1 .01 7800 0 0 10",
     FaultPolicy::stopRun, RunStatus::stopped},
    {"above the atmosphere, Yes", "0 0 80 3000 15 21 760 .5 .01 100 7800 0 0 100",
     FaultPolicy::continueRun, RunStatus::landed},
    {"above the atmosphere, No", "0 0 80 3000 15 21 760 .5 .01 100 7800 0 0 100",
     FaultPolicy::stopRun, RunStatus::stopped},
    {"step 0", "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 0", FaultPolicy::continueRun,
     RunStatus::ended},
    {"backward step", "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 -1", FaultPolicy::continueRun,
     RunStatus::ended},
};

// A row between the RESULTS panel's edges, trailing blanks removed.
std::string panelInterior(const TestConsole& t, int row) {
  // Takes 48 characters from column 24, counted from 0. In a blank row find_last_not_of gives
  // npos, and adding 1 wraps it to 0, so the whole text is erased and the result is empty.
  std::string text = t.row(row).substr(24, 48);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class RunCaseAgreement : public ::testing::TestWithParam<Case> {};

TEST_P(RunCaseAgreement, MatchesTheInteractiveRun) {
  const Case& c = GetParam();
  const RunOutcome outcome = runCase(valuesOf(c.entries), c.policy);
  EXPECT_EQ(outcome.status, c.status);

  TestConsole t;
  t.host.type(keysOf(c.entries));
  // A single No is enough, since it stops the run and no further box is asked.
  if (c.policy == FaultPolicy::stopRun) t.host.answers = {BoxAnswer::no};
  // The interactive run ends by throwing whatever its outcome, a landing included. The boxes and
  // the screen are read only after that.
  EXPECT_THROW(runCalculation(t.console), RunEnded);

  // Every box is counted; the first ones are kept, each as its box reads.
  ASSERT_EQ(outcome.faultCount, static_cast<long>(t.host.boxes.size()));
  // An ASSERT, because the loop below indexes the boxes by the number of faults kept; this size
  // keeps every index within them.
  ASSERT_EQ(outcome.faults.size(), std::min(t.host.boxes.size(), keptFaultCount));
  for (std::size_t i = 0; i < outcome.faults.size(); ++i) {
    const FaultRecord& fault = outcome.faults[i];
    // The box text is rebuilt from the recorded code and statement, so a fault recorded with the
    // wrong message shows up here.
    EXPECT_EQ(t.host.boxes[i].message, FaultState::faultReport(fault.code, fault.statement).message);
  }
  if (c.status == RunStatus::stopped) {
    // A stopped run has no report, so the comparison with the screen's rows is skipped.
    EXPECT_EQ(outcome.report[0], "");
    return;
  }
  for (std::size_t row = 0; row < reportRowCount; ++row)
    EXPECT_EQ(outcome.report[row], panelInterior(t, reportRows[row].screenRow)) << row;
}

INSTANTIATE_TEST_SUITE_P(Cases, RunCaseAgreement, ::testing::ValuesIn(cases),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores here:
                           // "negative mass, Yes" becomes negative_mass__Yes. Case names must
                           // still differ after this, as duplicate test names are not allowed.
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(RunCase, KeepsTheFirstFaultsWithTheirStepsAndCountsThemAll) {
  // Air below absolute zero: the temperature factor faults at every stage.
  const RunOutcome outcome = runCase(valuesOf("0 0 45 300 -300 21 760 .5 1 .01 7800 0 0 10"));
  // At four faults a step, 24 steps give 96, so the last fault kept falls in step 25 when 97 to
  // 100 are kept. More than 25 steps means at least 104 faults, so some are counted but not kept.
  ASSERT_GT(outcome.steps, 25);
  EXPECT_EQ(outcome.faultCount, 4 * outcome.steps);
  ASSERT_EQ(outcome.faults.size(), keptFaultCount);
  EXPECT_EQ(outcome.faults.front(), (FaultRecord{illegalFunctionCall, 194, 1}));
  EXPECT_EQ(outcome.faults.back(), (FaultRecord{illegalFunctionCall, 194, 25}));
}

// The negative mass faults while the run is being set up, and stopRun ends it there: one fault,
// and no step taken.
TEST(RunCase, FaultsBeforeTheFirstStepHaveStepZero) {
  const RunOutcome outcome =
      runCase(valuesOf("0 0 45 800 15 21 760 .5 1 -.01 7800 0 0 1"), FaultPolicy::stopRun);
  ASSERT_EQ(outcome.faults.size(), 1u);
  EXPECT_EQ(outcome.faults[0], (FaultRecord{illegalFunctionCall, 124, 0}));
  EXPECT_EQ(outcome.steps, 0);
}

// The floats are compared exactly, so the range must be the very single that 625.27 reads as,
// rounded like the report and not the unrounded result behind it.
TEST(RunCase, ValuesAreTheNumbersTheReportShows) {
  const RunOutcome outcome = runCase(valuesOf("0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"));
  EXPECT_EQ(outcome.values.range, 625.27f);
  EXPECT_EQ(outcome.values.timeOfFlight, 17.59f);
  EXPECT_EQ(outcome.values.terminalSpeed, 44.0f);
  EXPECT_EQ(outcome.values.ballisticCoefficient, outcome.final.ballisticCoefficient);
  EXPECT_EQ(outcome.report[0], "Horizontal Range [m]     =  625.27");
  EXPECT_EQ(outcome.report[7], "Trajectory Vertex [m]    = ( 464 , 381.63 )");
}

// Sees every step; the steps it counts are the outcome's.
class CountingObserver final : public StepObserver {
 public:
  long steps = 0, vertices = 0;
  float lastX = 0;
  void afterStep(const RunData& data, long step, bool vertex) override {
    // Steps are numbered from 1 without gaps or repeats; STEPS starts at 0 so that the first call
    // fits the same test.
    EXPECT_EQ(step, steps + 1);
    steps = step;
    vertices += vertex ? 1 : 0;
    lastX = data.x;
  }
};

TEST(RunCase, TheObserverSeesEveryStep) {
  CountingObserver observer;
  const RunOutcome outcome =
      runCase(valuesOf("0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"), FaultPolicy::continueRun,
              &observer);
  EXPECT_EQ(observer.steps, outcome.steps);
  EXPECT_GE(observer.vertices, 1);
  // Compares the bits, which is stricter than ==: 0 and -0 would differ. The observer's last call
  // must have seen the state the run ended with.
  EXPECT_EQ(std::memcmp(&observer.lastX, &outcome.final.x, sizeof(float)), 0);
}

}  // namespace
}  // namespace fragtraj

// A whole run on the scripted display: the stages in their order, and how it ends.
#include "app/interactive_run.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::TestConsole;

// Plays whole runs of runCalculation against a scripted host and looks at what is left on the
// screen. Keys are queued before the call, each entry closed by a carriage return, and the run
// comes back as RunEnded whether it showed its results, ran out of input or was refused at a fault
// box. The checks therefore read the console and the recorded boxes afterwards.
const char* const standardEntries = "0\r0\r45\r800\r15\r21\r760\r.5\r1\r.01\r7800\r0\r0\r1\r";

// The text between the panel's edges on a row.
std::string panelRow(const TestConsole& t, int row) {
  std::string text = t.row(row).substr(24, 48);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(RunCalculation, ShowsTheResultsAndWaitsForAKey) {
  TestConsole t;
  t.host.type(standardEntries);
  EXPECT_THROW(runCalculation(t.console), RunEnded);
  EXPECT_EQ(t.trimmedRow(5).substr(19), "RESULTS:");
  EXPECT_EQ(panelRow(t, 11), "Horizontal Range [m]     =  625.27");
  EXPECT_EQ(panelRow(t, 14), "Time of Flight [s]       =  17.59");
  EXPECT_EQ(panelRow(t, 19), "Ballistic Coefficient BC =  18.17525");
  EXPECT_EQ(t.trimmedRow(25), "Press any key to continue");
  EXPECT_TRUE(t.host.boxes.empty());
}

TEST(RunCalculation, KeepsTheInitialDataPanelAroundThePrompts) {
  TestConsole t;
  t.host.type("0\r0\r");  // the input then ends at the third prompt
  EXPECT_THROW(runCalculation(t.console), RunEnded);
  EXPECT_EQ(t.trimmedRow(2).substr(9), "INITIAL DATA");
  // Opposite corners are checked because a prompt that scrolled or overran the panel would disturb
  // them.
  EXPECT_EQ(t.console.screen().at(3, 10).character, 201);
  EXPECT_EQ(t.console.screen().at(22, 71).character, 188);
  EXPECT_EQ(t.row(7).substr(12, 45), "Departure Angle [Degree]                 = ? ");
}

TEST(RunCalculation, NoInAFaultBoxEndsBeforeTheNextPrompt) {
  TestConsole t;
  // The eleven entries stop at the density: the fault must come before the range wind is asked
  // for.
  t.host.type("0\r0\r45\r800\r15\r21\r760\r.5\r1\r-.01\r7800\r");
  t.host.answers = {BoxAnswer::no};
  try {
    runCalculation(t.console);
  } catch (const RunEnded& end) {
    // No counts as a normal end, not a failure.
    EXPECT_EQ(end.exitStatus, 0);
  }
  ASSERT_EQ(t.host.boxes.size(), 1u);
  EXPECT_EQ(t.host.boxes[0].message, "Line: 124 (in main module)\nIllegal function call\nContinue?");
  EXPECT_EQ(t.row(16).find("Range Wind"), std::string::npos);
}

}  // namespace
}  // namespace fragtraj

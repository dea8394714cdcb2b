// The run, statement by statement, each followed by the fault check.
#include "run/run_driver.h"

#include "model/runge_kutta.h"
#include "model/trajectory_events.h"
#include "run/floating_point.h"
#include "screens/entry_form.h"
#include "screens/results_report.h"

namespace fragtraj {

void integrateTrajectory(RunData& data, FaultState& faults) {
  data.slopeBeforeStep = data.p;
  faults.afterStatement(20);
  // The launch state is never tested: every run takes at least one step.
  for (;;) {
    rungeKuttaStep(data, faults);
    recordVertex(data, faults);
    const bool stop = stopRuleHolds(data) || stopRuleCanNeverHold(data);
    faults.afterStatement(22);
    if (stop) return;
  }
}

void runCalculation(Console& console) {
  FaultState& faults = console.faults();
  setUpFloatingPoint();
  faults.afterStatement(1);
  RunData data{};
  faults.afterStatement(2);
  data.equationCount = 4;
  faults.afterStatement(3);
  data.foregroundColour = 7;
  faults.afterStatement(4);
  data.backgroundColour = 0;
  faults.afterStatement(5);
  console.clearScreen();
  faults.afterStatement(6);
  drawInitialDataPanel(console, data);
  faults.afterStatement(7);
  runDataEntryForm(data, console);
  faults.afterStatement(8);
  integrateTrajectory(data, faults);
  faults.afterStatement(9);
  printResults(data, console);
  faults.afterStatement(10);
  console.endOfRunWait();
}

}  // namespace fragtraj

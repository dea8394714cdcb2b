// The interactive run, statement by statement, each followed by the fault check.
#include "app/interactive_run.h"

#include "model/floating_point.h"
#include "model/run_case.h"
#include "screens/entry_form.h"
#include "screens/results_report.h"

namespace fragtraj {

void runCalculation(Console& console) {
  FaultState& faults = console.faults();
  setUpFloatingPoint();
  faults.afterStatement(1);
  RunOutcome outcome;
  RunData& data = outcome.final;
  faults.afterStatement(2);
  setEquationsAndColours(data, faults);
  console.clearScreen();
  faults.afterStatement(6);
  drawInitialDataPanel(console, data);
  faults.afterStatement(7);
  FormEntries form(console);
  runCase(form, faults, outcome);  // the form, the integration, the results: 8, 9
  printResults(outcome, console);
  faults.afterStatement(10);
  console.endOfRunWait();
}

}  // namespace fragtraj

// The checks and warnings of a case command's runs.
#include "commands/run_checks.h"

#include "commands/option_checks.h"

namespace fragtraj {

// Gathers what a command's options ask of its runs into one RunChecking, then applies it case by
// case: flightOf picks the flight, and completeRun or completeFlight finishes the outcome. Both
// add the empty-entries warning to the outcome before the warning lines are formed, so it reaches
// the messages and stays in the outcome for the record. The calculator's run then also gets its
// check, made from the entries that were flown.
RunChecking runChecking(const CaseOptions& options, const std::string& command) {
  RunChecking checking;
  checking.command = command;
  checking.policy = faultPolicy(options);
  checking.flight = chosenFlight(options.flight);
  checking.accurate = accurateOptions(options.flight);
  checking.calculator = calculatorCheck(options.flight);
  checking.drag = dragTableOf(options.flight);
  // A plain pointer into the table that drag owns. A copy of this struct shares the ownership, so
  // its pointer stays good for as long as the copy lives.
  checking.accurate.machDrag = checking.drag.get();
  return checking;
}

Flight flightOf(const Case& c, const RunChecking& checking) {
  return parseFlight(c.flight).value_or(checking.flight);
}

namespace {

// "fragtraj batch: case 3 (line 4): warning: humidity 80 above 1 (...)".
void appendWarningLines(std::string& messages, const std::string& command, const Case& c,
                        const EntryWarnings& warnings) {
  for (const EntryWarning& w : warnings.all()) {
    messages += "fragtraj " + command + ": case " + std::to_string(c.number);
    if (c.line > 0) messages += " (line " + std::to_string(c.line) + ")";
    messages += ": warning: " + printableText(w.text) + "\n";
  }
}

void addEmptyEntries(EntryWarnings& warnings, const Case& c) {
  if (std::optional<EntryWarning> empty = emptyEntriesWarning(c.texts)) warnings.add(std::move(*empty));
}

}  // namespace

void completeRun(RunOutcome& outcome, const EntryValues& entries, const Case& c,
                 const RunChecking& checking, std::string& messages) {
  addEmptyEntries(outcome.warnings, c);
  appendWarningLines(messages, checking.command, c, outcome.warnings);
  outcome.check = flight::checkCalculatorRun(entries, outcome, checking.calculator);
}

void completeFlight(flight::AccurateOutcome& outcome, const Case& c, const RunChecking& checking,
                    std::string& messages) {
  addEmptyEntries(outcome.warnings, c);
  appendWarningLines(messages, checking.command, c, outcome.warnings);
}

}  // namespace fragtraj

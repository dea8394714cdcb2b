// The checks and warnings of a case command's runs.
#include "commands/run_checks.h"

#include "commands/option_checks.h"

namespace fragtraj {

void addConvergeOption(CLI::App& command, CaseOptions& options) {
  command
      .add_option("--converge", options.converge,
                  "Also run each case at half its step (halved again while needed, down to "
                  "0.01 m): check unconverged when range, time of flight or terminal speed "
                  "differ by more than TOL relative")
      ->type_name("TOL")
      ->check(aboveZero);
}

// The fault policy is taken from the same options as the run's own, so the finer runs made for
// --converge follow it too.
RunChecking runChecking(const CaseOptions& options, const std::string& command) {
  return {command, options.converge, faultPolicy(options)};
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

}  // namespace

void completeRun(RunOutcome& outcome, const EntryValues& entries, const Case& c,
                 const RunChecking& checking, std::string& messages) {
  // Added before the lines are written, so this warning both reaches MESSAGES and stays in the
  // outcome for the record.
  if (std::optional<EntryWarning> empty = emptyEntriesWarning(c.texts))
    outcome.warnings.add(std::move(*empty));
  appendWarningLines(messages, checking.command, c, outcome.warnings);
  // Without --converge the tolerance is 0 and no comparison is made. ENTRIES go in rather than C's
  // own values, because solve replaces one of them with the value it found.
  if (checking.converge > 0)
    outcome.check = checkRunConverged(entries, outcome, checking.converge, checking.policy);
}

}  // namespace fragtraj

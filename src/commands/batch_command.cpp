// fragtraj batch: every case flown, by the calculator or accurately, one record each.
#include <memory>

#include "commands/record_writer.h"
#include "commands/case_command.h"
#include "commands/case_work.h"

namespace fragtraj {
namespace {

// Supplies the batch command: its options, its work on one case, and its registration with the
// command line. Registration stores the parsed options and a callback; when that runs, runBatch
// opens the cases, builds a writer for the chosen format and hands header and work to the shared
// case skeleton. The work turns each case into one record, flown accurately or by the calculator
// as flightOf decides, and returns true for a refused case or a stopped run.
struct BatchOptions {
  CaseOptions cases;
  std::string format = "csv";
};

}  // namespace

CaseWork batchWork(const RecordWriter& writer, RunChecking checking) {
  return [&writer, checking](const Case& c, std::string& out, std::string& messages) {
    // A refused case still gets its record, with an empty result, and returns before its values
    // reach either integrator.
    if (c.refused()) {
      writer.append(out, c, CaseResult{});
      return true;
    }
    if (flightOf(c, checking) == Flight::accurate) {
      flight::AccurateOutcome outcome = flight::flyAccurate(c.values, checking.accurate);
      completeFlight(outcome, c, checking, messages);
      // CaseResult holds the address of the local outcome, so the record has to be appended before
      // this branch returns.
      writer.append(out, c, CaseResult{.accurate = &outcome, .drag = checking.drag.get()});
      return false;
    }
    RunOutcome outcome = runCase(c.values, checking.policy);
    completeRun(outcome, c.values, c, checking, messages);
    writer.append(out, c, CaseResult{&outcome});
    return outcome.status == RunStatus::stopped;
  };
}

namespace {

int runBatch(const BatchOptions& options) {
  CaseCommandRun command("batch", options.cases, outputNamesOf(caseRecordFields()));
  // Built after the command, whose constructor opens the reader that supplies the carried names.
  const RecordWriter writer(recordFormat(options.format), command.carriedNames());
  return command.run(writer.header(), batchWork(writer, command.checking()));
}

}  // namespace

void registerBatchCommand(CommandSet& commands) {
  // CLI11 fills these fields after this function has returned; the callback's copy of the pointer
  // keeps them alive until the run.
  auto options = std::make_shared<BatchOptions>();
  CLI::App* batch = addCaseCommand(
      commands, "batch", "Run every case and write one record per case, in input order",
      options->cases, [options] { return runBatch(*options); });
  batch->add_option("--format", options->format,
                    "csv (default), jsonl (with the report's rows) or text (the report's rows, and the check of a run it finds not ok)")
      ->check(oneOf({"csv", "jsonl", "text"}));
  const std::string columns = "Columns: the carried-through columns, the fourteen entries as given, then ";
  batch->footer(caseHelpFooter() + columns +
      wrappedNames(fieldNames(caseResultFields(), {}, true), columns.size()) + ".\n"
      "Example: fragtraj batch --case \"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1\"");
}

}  // namespace fragtraj

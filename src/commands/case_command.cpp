// The case commands' one skeleton.
#include "commands/case_command.h"

#include "commands/worstcase_support.h"

namespace fragtraj {

// Takes a case command from its options to its exit status. The shared options are attached to the
// subcommand first; when it runs, constructing CaseCommandRun checks the files, settles the
// checking and opens the reader, and run drains that reader into the output. An overGrid call
// belongs between the two, since run reads whatever reader_ holds by then.
CLI::App* addCaseCommand(CommandSet& commands, const std::string& name, const std::string& description,
                         CaseOptions& cases, std::function<int()> run) {
  CLI::App* command = commands.add(name, description, std::move(run));
  addCaseOptions(*command, cases);
  addFlightOptions(*command, cases.flight);
  addConvergeOption(*command, cases.flight);
  return command;
}

CaseCommandRun::CaseCommandRun(std::string command, const CaseOptions& options,
                               std::vector<std::string> outputNames, std::vector<RunFile> sideFiles)
    : command_(std::move(command)), options_(options) {
  refuseSharedFiles(options, std::move(sideFiles));
  // The options' own faults (a drag table among them) before any case is read.
  checking_ = runChecking(options, command_);
  reader_ = openCases(options, std::move(outputNames));
}

void CaseCommandRun::overGrid(std::vector<GridAxis> axes) {
  // The grid reader takes ownership of the plain one and replaces it; without axes the plain
  // reader stays.
  if (!axes.empty()) reader_ = std::make_unique<GridCaseReader>(std::move(reader_), std::move(axes));
}

int CaseCommandRun::run(std::string_view header, const CaseWork& work,
                        const std::function<void()>& finishSideFiles) {
  RecordOutput output(options_.output);
  output.sink().write(header);
  const RunSummary summary = runCasesInOrder(*reader_, output.sink(), runnerOptions(options_, command_), work);
  if (!summary.outputClosed) {
    // The callback is optional, and calling an empty std::function would throw.
    if (finishSideFiles) finishSideFiles();
    output.finish();
  }
  return summary.failed > 0 ? exitSomeRefused : exitDone;
}

}  // namespace fragtraj

// The skeleton batch, table, maxrange and solve share: the command added with
// the case options, and its run in the order each of them takes (the files
// checked against each other, the checking the options ask for, the cases
// opened, every case's output written in input order, the exit status). Each
// command brings only what differs: its records, its work on one case and the
// files it writes beside its records.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/case_options.h"
#include "commands/command_set.h"
#include "commands/parallel_runner.h"
#include "commands/run_checks.h"
#include "worstcase/entry_grid.h"

namespace fragtraj {

// Adds the case command NAME with the case options, the flight options
// (--flight, --rtol, --max-steps, --drag) and --converge; RUN is called when
// it is given.
CLI::App* addCaseCommand(CommandSet& commands, const std::string& name, const std::string& description,
                         CaseOptions& cases, std::function<int()> run);

class CaseCommandRun {
 public:
  // COMMAND names the command in messages; OUTPUT_NAMES are its own fields
  // (outputNamesOf), which no carried field may take; SIDE_FILES the files
  // it writes beside its records. Throws UsageError for a shared file or an
  // unusable option, InputError for a drag table, CaseInputError for cases
  // that cannot be opened.
  CaseCommandRun(std::string command, const CaseOptions& options, std::vector<std::string> outputNames,
                 std::vector<RunFile> sideFiles = {});

  const RunChecking& checking() const { return checking_; }
  // The names of the cases' carried fields, for the command's records.
  const std::vector<std::string>& carriedNames() const { return reader_->carriedNames(); }
  // From here on every case once per point of the grid AXES; none: as read.
  void overGrid(std::vector<GridAxis> axes);

  // Writes HEADER, then every case's output from WORK in input order; once
  // all are written, FINISH_SIDE_FILES and the records' output (a file then
  // replaces its target). A run cut short by a reader that went away
  // finishes neither, so the files beside stay as they were. Returns the exit
  // status; throws what reading or writing throws.
  int run(std::string_view header, const CaseWork& work, const std::function<void()>& finishSideFiles = {});

 private:
  std::string command_;
  const CaseOptions& options_;
  RunChecking checking_;
  std::unique_ptr<CaseReader> reader_;
};

}  // namespace fragtraj

// What every case command adds to a run before its record is written: the
// case's empty texts among the run's warnings, one line on standard error for
// each warning, and with --converge the run compared with finer steps.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cases/case_reader.h"
#include "commands/case_options.h"
#include "model/run_case.h"

namespace fragtraj {

struct RunChecking {
  std::string command;  // names the command in messages
  double converge = 0;  // --converge TOL; 0: not asked
  FaultPolicy policy = FaultPolicy::continueRun;
};

// Adds --converge TOL to COMMAND, into OPTIONS.converge.
void addConvergeOption(CLI::App& command, CaseOptions& options);

// The checking OPTIONS ask of the runs of COMMAND.
RunChecking runChecking(const CaseOptions& options, const std::string& command);

// OUTCOME is the run of ENTRIES: C's values, or those with one of them set by
// a search. Appends the warning lines to MESSAGES.
void completeRun(RunOutcome& outcome, const EntryValues& entries, const Case& c,
                 const RunChecking& checking, std::string& messages);

}  // namespace fragtraj

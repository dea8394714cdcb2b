// What every case command adds to a run before its record is written: the
// case's empty texts among the run's warnings, one line on standard error for
// each warning, and for the calculator's run the check against its own
// equations, flown accurately.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cases/case_reader.h"
#include "commands/case_options.h"
#include "flight/accurate_flight.h"
#include "flight/mach_drag_table.h"
#include "model/run_case.h"

namespace fragtraj {

struct RunChecking {
  std::string command;  // names the command in messages
  FaultPolicy policy = FaultPolicy::continueRun;
  Flight flight = Flight::calculator;
  flight::AccurateOptions accurate{};         // --rtol, --max-steps, --drag
  flight::CalculatorCheckOptions calculator{};  // --converge
  std::shared_ptr<const flight::MachDragTable> drag;  // what ACCURATE's machDrag points to
};

// The flight case C is flown by: its own (a flight column), else the command's.
Flight flightOf(const Case& c, const RunChecking& checking);

// The checking OPTIONS ask of the runs of COMMAND.
RunChecking runChecking(const CaseOptions& options, const std::string& command);

// OUTCOME is the run of ENTRIES: C's values, or those with one of them set by
// a search. Appends the warning lines to MESSAGES.
void completeRun(RunOutcome& outcome, const EntryValues& entries, const Case& c,
                 const RunChecking& checking, std::string& messages);
// The same for an accurate flight.
void completeFlight(flight::AccurateOutcome& outcome, const Case& c, const RunChecking& checking,
                    std::string& messages);

}  // namespace fragtraj

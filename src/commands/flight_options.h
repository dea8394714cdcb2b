// The options that choose how a case command flies its cases: --flight,
// the accurate flight's --rtol and --max-steps, and the calculator check's
// tolerance --converge.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "flight/calculator_check.h"
#include "flight/flight_choice.h"
#include "flight/mach_drag_table.h"

namespace fragtraj {

struct FlightOptions {
  std::string flight = "calculator";
  double rtol = flight::defaultRtol;
  long maxSteps = flight::defaultMaxSteps;
  double converge = flight::defaultCalculatorTolerance;
  std::string drag;  // --drag FILE: the accurate flight's drag table by Mach number
};

// Adds --flight, --rtol, --max-steps and --drag to COMMAND.
void addFlightOptions(CLI::App& command, FlightOptions& options);
// --drag's table, read before any case is flown; none without --drag. Throws
// UsageError for a table with the calculator's flight, InputError for a file
// that cannot serve (its line named).
std::shared_ptr<const flight::MachDragTable> dragTableOf(const FlightOptions& options);
// Adds --converge, the calculator check's tolerance.
void addConvergeOption(CLI::App& command, FlightOptions& options);

Flight chosenFlight(const FlightOptions& options);
flight::AccurateOptions accurateOptions(const FlightOptions& options);
flight::CalculatorCheckOptions calculatorCheck(const FlightOptions& options);

}  // namespace fragtraj

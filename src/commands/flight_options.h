// The options that choose how a case command flies its cases: --flight,
// the accurate flight's --rtol and --max-steps, and the calculator check's
// tolerance --converge.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "flight/calculator_check.h"
#include "flight/flight_choice.h"

namespace fragtraj {

struct FlightOptions {
  std::string flight = "calculator";
  double rtol = flight::defaultRtol;
  long maxSteps = flight::defaultMaxSteps;
  double converge = flight::defaultCalculatorTolerance;
};

// Adds --flight, --rtol and --max-steps to COMMAND.
void addFlightOptions(CLI::App& command, FlightOptions& options);
// Adds --converge, the calculator check's tolerance.
void addConvergeOption(CLI::App& command, FlightOptions& options);

Flight chosenFlight(const FlightOptions& options);
flight::AccurateOptions accurateOptions(const FlightOptions& options);
flight::CalculatorCheckOptions calculatorCheck(const FlightOptions& options);

}  // namespace fragtraj

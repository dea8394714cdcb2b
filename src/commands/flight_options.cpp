/*
 * Binds the flight options of a case command to one FlightOptions, then turns the filled struct
 * into the settings the flight code takes. Each option's text is checked alone during parsing,
 * while the rule that a drag table needs the accurate flight spans two options and is enforced
 * later, in dragTableOf. The converting functions read the struct, so they give the user's choices
 * once parsing is over.
 */
#include "commands/flight_options.h"

#include <cmath>

#include "cases/drag_table_file.h"
#include "commands/option_checks.h"
#include "records/command_errors.h"

namespace fragtraj {

namespace {

// The whole text must be a number: "1e-8x" stops at 4 of 5 characters and is refused. Text that
// stod cannot read leaves used at 0, which differs from its length; for an empty text both are 0,
// and the bounds test on the value 0 decides.
const CLI::Validator relativeTolerance = expecting(
    [](const std::string& text) -> std::optional<std::string> {
      std::size_t used = 0;
      double value = 0;
      try {
        value = std::stod(text, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != text.size() || !flight::rtolWithinBounds(value)) return std::string(flight::rtolBounds);
      return std::nullopt;
    },
    "TOL");

}  // namespace

void addFlightOptions(CLI::App& command, FlightOptions& options) {
  command
      .add_option("--flight", options.flight,
                  "calculator (default: fixed steps over the horizontal distance, bit for bit as "
                  "the calculator runs) or accurate (over time to the tolerance --rtol, landing "
                  "where the path meets the ground, launched relative to the moving air)")
      ->check(oneOf({"calculator", "accurate"}));
  command
      .add_option("--rtol", options.rtol,
                  "The accurate flight's relative tolerance (default 1e-8)")
      ->check(relativeTolerance);
  command
      .add_option("--max-steps", options.maxSteps,
                  "Steps the accurate flight tries before it gives up unconverged (default 100000)")
      ->check(atLeastOne);
  // No check is attached here: the file is opened in dragTableOf, where its errors are reported.
  command.add_option("--drag", options.drag,
                     "The accurate flight's drag factor by Mach number: a CSV file with columns mach and "
                     "factor, linear between its points and the end's factor beyond them")
      ->type_name("FILE");
}

std::shared_ptr<const flight::MachDragTable> dragTableOf(const FlightOptions& options) {
  if (options.drag.empty()) return nullptr;
  // Tested before the file is opened, so a table given with the calculator's flight is a usage
  // error whether or not the file can be read.
  if (chosenFlight(options) != Flight::accurate)
    throw UsageError("--drag", "--flight accurate with it (the calculator's flight keeps its constant drag law)",
                     options.drag);
  try {
    return readDragTable(options.drag);
  } catch (const flight::MachDragError& error) {
    throw InputError(error.what());
  }
}

void addConvergeOption(CLI::App& command, FlightOptions& options) {
  command
      .add_option("--converge", options.converge,
                  "The calculator's check: unconverged when range, time of flight or terminal "
                  "speed lie more than TOL relative (default 0.01) from the path its own launch "
                  "state and equations give, flown accurately to 1e-6")
      ->type_name("TOL")
      ->check(aboveZero);
}

Flight chosenFlight(const FlightOptions& options) {
  // The option's check admits just the two known words, so the fallback matters for a struct
  // filled by other means.
  return parseFlight(options.flight).value_or(Flight::calculator);
}

flight::AccurateOptions accurateOptions(const FlightOptions& options) {
  flight::AccurateOptions accurate;
  // Fields not set here keep the defaults of AccurateOptions.
  accurate.rtol = options.rtol;
  accurate.maxSteps = options.maxSteps;
  return accurate;
}

flight::CalculatorCheckOptions calculatorCheck(const FlightOptions& options) {
  flight::CalculatorCheckOptions check;
  check.tolerance = options.converge;
  return check;
}

}  // namespace fragtraj

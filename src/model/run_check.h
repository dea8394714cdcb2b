// The check of a run: whether its numbers can stand for the case it was given.
// The method (Runge-Kutta over the horizontal distance at a fixed step) breaks
// down silently where the path turns steeply down; the check names such runs
// from what the run already knows, at next to no cost, and never changes the
// numbers themselves. The accurate flight (flight/calculator_check.h) adds the
// comparison with the path the run's own equations give.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "model/entries.h"

namespace fragtraj {

struct RunOutcome;        // model/run_case.h, which holds a RunCheck in every outcome

// Set from another thread to abandon the runs that watch it (Python's
// Ctrl-C): each looks at it between steps and ends by throwing RunCancelled.
using CancelFlag = std::atomic<bool>;

enum class CheckStatus {
  ok,           // no rule broken
  implausible,  // a rule of physics or of the method broken: the numbers are not the case's
  unconverged,  // plausible, but not the path its equations give, or not solved to the tolerance
};

// "ok", "implausible" or "unconverged", as records and the Python module name it.
std::string_view checkStatusName(CheckStatus status);

// The run beside the accurate flight of its own launch state (the same
// launch, the same forces, solved to a tolerance): how far apart their
// numbers are, each relative to the flight's, and which lie beyond the
// tolerance they were held to.
struct FlightComparison {
  double range = 0;
  double timeOfFlight = 0;
  double terminalSpeed = 0;
  bool rangeBeyond = false;
  bool timeBeyond = false;
  bool speedBeyond = false;
};

struct RunCheck {
  CheckStatus status = CheckStatus::ok;
  std::string notes;  // why it is not ok, in words, one note per rule, "; " between
  std::optional<FlightComparison> comparison;  // when held to its own flight

  // Adds NOTE; the status becomes STATUS unless it is already implausible.
  void flag(CheckStatus status, std::string_view note);
};

// The greatest speed relative to the air the fragment can have at the run's
// final height: drag only takes energy in the air's frame (the air moves
// horizontally, at a constant wind), so ½v² + g·y never grows from the
// launch state the integration starts from.
double energyBound(const EntryValues& entries, const RunOutcome& outcome);

// The rules every run is held to; see checkRun's definition for each reason.
// Every headless run holds its check (RunOutcome::check).
RunCheck checkRun(const EntryValues& entries, const RunOutcome& outcome);

// The smallest step worth a rerun at a finer step: below it the
// single-precision sums of x make a run worse, not better.
inline constexpr float leastComparedStep = 0.01f;

}  // namespace fragtraj

// The check of a run: whether its numbers can stand for the case it was given.
// The method (Runge-Kutta over the horizontal distance at a fixed step) breaks
// down silently where the path turns steeply down; the check names such runs
// from what the run already knows, at next to no cost, and never changes the
// numbers themselves.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "model/entries.h"

namespace fragtraj {

struct RunOutcome;        // model/run_case.h, which holds a RunCheck in every outcome
enum class FaultPolicy;

// Set from another thread to abandon the runs that watch it (Python's
// Ctrl-C): each looks at it between steps and ends by throwing RunCancelled.
using CancelFlag = std::atomic<bool>;

enum class CheckStatus {
  ok,           // no rule broken
  implausible,  // a rule of physics or of the method broken: the numbers are not the case's
  unconverged,  // plausible, but a finer step gives other numbers
};

// "ok", "implausible" or "unconverged", as records and the Python module name it.
std::string_view checkStatusName(CheckStatus status);

// The stated run beside one at a finer step: how far apart their numbers are,
// each relative to the finer run's.
struct StepComparison {
  float step = 0;  // the finer step
  double range = 0;
  double timeOfFlight = 0;
  double terminalSpeed = 0;
};

struct RunCheck {
  CheckStatus status = CheckStatus::ok;
  std::string notes;  // why it is not ok, in words, one note per rule, "; " between
  std::optional<StepComparison> comparison;  // when its convergence was checked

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

// The smallest step a comparison run takes: below it the single-precision
// sums of x make a run worse, not better.
inline constexpr float leastComparedStep = 0.01f;

// checkRun, and for a run it finds ok, a comparison with the same entries at
// half the step (again halved while at least leastComparedStep and needed):
// unconverged when range, time of flight or terminal speed still differ by
// more than TOLERANCE relative. Fault boxes in the finer runs are answered by POLICY;
// CANCEL, when given, ends a finer run as it ends any run (RunCancelled).
RunCheck checkRunConverged(const EntryValues& entries, const RunOutcome& outcome,
                           double tolerance, FaultPolicy policy, const CancelFlag* cancel = nullptr);

}  // namespace fragtraj

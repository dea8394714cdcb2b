// The inverse question: which speed, angle, form coefficient or mass gives a
// fragment the range it was found at. A bracket (given, or grown from the
// case's own value), a check that the range changes one way over it, then
// a root finder to a tolerance in metres: Brent's, with a look at the teeth
// of the calculator's staircase of ranges, or TOMS 748 (Boost.Math) on the
// accurate flight's smooth ones. Every run is the calculator's (runCase) or
// the accurate flight's, as the settings choose; the value found is a single,
// as typed. No I/O here.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/entries.h"
#include "model/run_case.h"
#include "worstcase/max_range.h"

namespace fragtraj {

enum class SolveFor { speed, angle, formCoefficient, mass };

// "speed", "angle", "form_coefficient" or "mass".
std::optional<SolveFor> parseSolveFor(std::string_view name);
std::string_view entryNameOf(SolveFor unknown);

enum class SolveStatus {
  solved,        // a value whose range is within the tolerance of the target
  outOfReach,    // no value gives the target; limitValue/limitRange name the nearest reachable
  notMonotonic,  // the range does not change one way over the bracket: no single answer
  unresolved,    // the range jumps over the target: no single gives it within the tolerance
  noLanding,     // a run needed for the search did not land with a range
};

std::string_view statusName(SolveStatus status);

struct Solution {
  SolveStatus status = SolveStatus::noLanding;
  // solved: the value and its range; unresolved: the nearest value tried;
  // notMonotonic and noLanding: where the range turned or the run failed, when known.
  float value = std::numeric_limits<float>::quiet_NaN();
  // The calculator's single exactly, or the accurate flight's double.
  double range = std::numeric_limits<double>::quiet_NaN();
  FlownCase flown;  // the flight at value (solved, unresolved)
  // outOfReach: the range nearest the target that the search could reach and
  // the value giving it (the maximum range and its angle, say).
  float limitValue = std::numeric_limits<float>::quiet_NaN();
  double limitRange = std::numeric_limits<double>::quiet_NaN();
  // outOfReach: why the search went no farther, in words; empty otherwise.
  std::string limitNote;
};

struct SolveSettings {
  SolveFor unknown = SolveFor::speed;
  double target = 0;        // the range to meet, m
  double tolerance = 0.01;  // m
  // Where to look; for angle, the angles searched (default: ANGLES below).
  std::optional<std::pair<float, float>> bracket;
  AngleRange angles;              // angle without a bracket
  double angleTolerance = 0.01;   // degrees, for the maximum range that splits the two paths
  FaultPolicy policy = FaultPolicy::continueRun;  // the calculator's faults
  Flight flight = Flight::calculator;
  flight::AccurateOptions accurate;  // the accurate flight's tolerance and step bound
  const flight::MachDragTable* drag = nullptr;  // its drag table by Mach number, if any
  bool parallel = true;
  // When given, the search is abandoned once it is set (RunCancelled).
  const CancelFlag* cancel = nullptr;
};

struct SolveResult {
  // One solution; for angle two: the low path, then the high path.
  std::vector<Solution> solutions;
  long runs = 0;  // flights made
};

// Without a bracket, speed and mass are grown or shrunk by factors of 2 from
// the case's value (the range grows with both), the form coefficient doubled
// or taken down to 0 (vacuum), until the range passes the target.
SolveResult solveForRange(const EntryValues& entries, const SolveSettings& settings);

}  // namespace fragtraj

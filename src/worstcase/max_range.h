// The worst-case throw: the departure angle that carries a fragment farthest,
// found by a scan at 1 degree and a bracketed refinement, with the range curve
// and the safety envelope of the scanned paths. Every run is the calculator's
// (runCase) or the accurate flight's, as the settings choose; the angle is a
// single, as typed. No I/O here.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/entries.h"
#include "model/run_case.h"
#include "model/run_check.h"
#include "worstcase/case_flight.h"
#include "worstcase/entry_grid.h"
#include "worstcase/safety_envelope.h"

namespace fragtraj {

// Departure angles in degrees, FROM <= TO.
struct AngleRange {
  float from = 0;
  float to = 90;
};

// The widest range of angles scanned: a full turn.
inline constexpr double maxAngleSpan = 360;

// What ANGLES must be to be scanned ("FROM <= TO", "TO at most 360 above
// FROM"), or nothing.
std::string_view angleRangeProblem(const AngleRange& angles);

// FROM, FROM + 1, ... up to TO, and TO itself when the last whole step falls
// short; nothing when FROM > TO or the span is wider than maxAngleSpan.
std::vector<float> scanAngles(const AngleRange& angles);

struct MaxRangeSettings {
  AngleRange angles;
  double tolerance = 0.01;  // degrees: the refinement's bracket at the end
  FaultPolicy policy = FaultPolicy::continueRun;  // the calculator's faults
  Flight flight = Flight::calculator;
  flight::AccurateOptions accurate;  // the accurate flight's tolerance and step bound
  const flight::MachDragTable* drag = nullptr;  // its drag table by Mach number, if any
  bool parallel = true;               // the scan's runs on every core (oneTBB)
  // When given, every scanned path whose range counts is added to it, and
  // the paths between the scanned angles it takes to follow the model's.
  SafetyEnvelope* envelope = nullptr;
  // When given, the search is abandoned once it is set (RunCancelled).
  const CancelFlag* cancel = nullptr;
};

// The flight SETTINGS choose (their flight, fault policy and accurate options).
template <typename Settings>
CaseFlight caseFlightOf(const Settings& settings) {
  return settings.flight == Flight::accurate ? CaseFlight(settings.accurate, settings.drag)
                                             : CaseFlight(settings.policy);
}

// One scanned angle: the run's range and what the fragment brings down.
// The accurate flight's values are rounded to single here: the curve is a
// picture of the range over angle, its best point is the record's.
struct CurvePoint {
  float angle = 0;
  RunStatus status = RunStatus::stopped;
  std::size_t faults = 0;  // faults met (and answered)
  float range = 0;  // the report's horizontal range, m
  float timeOfFlight = 0;
  float terminalSpeed = 0;  // m/s, the report's whole number
  // ½·m·v² from the mass entry and the terminal speed (the accurate flight's
  // impact speed over the ground), J: worked out in double and rounded once
  // to single.
  float impactEnergy = 0;
  CheckStatus check = CheckStatus::implausible;  // the run's check
};

// The point of the run OUTCOME of ENTRIES (their angle and mass).
CurvePoint curvePoint(const EntryValues& entries, const RunOutcome& outcome);
// The same for either flight.
CurvePoint curvePoint(const EntryValues& entries, const FlownCase& flown);

// True for a run whose range counts: it landed, met no fault, has a range
// that is a number and its check finds it ok. A fault answered Yes lets a run
// go on, but its path is no longer one the model follows (near-vertical paths
// overflow by the million); a run the check finds implausible (a steep
// descent the fixed step cannot follow, say) gives numbers that are not its
// case's. Neither is a candidate for a maximum or a solution. ENTRIES are the
// run's own.
bool rangeCounts(const EntryValues& entries, const RunOutcome& outcome);
bool rangeCounts(const CurvePoint& point);  // the same, for a scanned angle

enum class MaxRangeStatus {
  found,      // best angle and range set
  noLanding,  // no scanned angle gave a run whose range counts (or none was scanned)
};

// found, no_landing: as records and the Python module name it.
std::string_view statusName(MaxRangeStatus status);

struct MaxRangeResult {
  MaxRangeStatus status = MaxRangeStatus::noLanding;
  Flight flight = Flight::calculator;
  float bestAngle = std::numeric_limits<float>::quiet_NaN();
  // The calculator's single exactly, or the accurate flight's double.
  double maxRange = std::numeric_limits<double>::quiet_NaN();
  FlownCase best;                 // the whole flight at bestAngle
  long runs = 0;                  // flights made: scan, refinement, envelope
  std::vector<CurvePoint> curve;  // one per scanned angle, ascending
};

// The angle in SETTINGS.angles at which ENTRIES (their own angle aside) give
// the greatest range. The refinement stays between the scanned neighbours of
// the best scanned angles, and the result is the best run of all it made: on
// ties, the first one met (the scan in ascending order, then the refinement).
// The calculator's range over angle is a staircase, searched as such; the
// accurate flight's is smooth, and Brent's bounded search (Boost.Math)
// refines it at once.
MaxRangeResult findMaxRange(const EntryValues& entries, const MaxRangeSettings& settings);

}  // namespace fragtraj

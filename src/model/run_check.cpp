// The run's check: a few rules on values the run already holds, and the
// comparison with finer steps for those who ask for it.
#include "model/run_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/number_text.h"
#include "model/run_case.h"

namespace fragtraj {
namespace {

constexpr double gravity = 9.80665;  // as the equations of motion take it, m/s²
constexpr std::size_t stepEntry = entryCount - 1;  // the form's last entry

// The results that must be finite, as the notes name them.
void checkFinite(const ResultValues& v, RunCheck& check) {
  const std::array<std::pair<std::string_view, double>, 10> results{{
      {"range", v.range},
      {"corresponding y-coordinate", v.yAtRange},
      {"departure angle", v.departureAngle},
      {"time of flight", v.timeOfFlight},
      {"terminal speed", v.terminalSpeed},
      {"terminal angle", v.terminalAngle},
      {"deflection", v.deflection},
      {"vertex x", v.vertexX},
      {"vertex y", v.vertexY},
      {"ballistic coefficient", v.ballisticCoefficient},
  }};
  std::string names;
  for (const auto& [name, value] : results) {
    if (std::isfinite(value)) continue;
    if (!names.empty()) names += ", ";
    names += name;
  }
  if (!names.empty()) check.flag(CheckStatus::implausible, names + " not finite");
}

// A fault at one of these statements means the fragment flew without drag
// where the entries are not physical: the numbers are then a vacuum path, not
// the case's. Above the air's top (statement 197) there is no drag in the
// model itself: that one is sound. The note for the first such fault, if any.
std::optional<std::string_view> dragLeftOutNote(const RunOutcome& outcome) {
  for (const FaultRecord& f : outcome.faults) {
    if (f.statement == 124) return "a fault left the drag out: mass over density below zero";
    if (f.statement == 194) return "a fault left the drag out: the air's virtual temperature below zero";
  }
  return std::nullopt;
}

// The terminal speed is a whole number (half a m/s of rounding) of singles
// carried through the run (a few parts in a million of the speed).
double energyAllowance(double bound) { return 0.5 + 1e-5 * bound; }

}  // namespace

std::string_view checkStatusName(CheckStatus status) {
  switch (status) {
    case CheckStatus::ok: return "ok";
    case CheckStatus::implausible: return "implausible";
    case CheckStatus::unconverged: return "unconverged";
  }
  return "implausible";
}

void RunCheck::flag(CheckStatus worse, std::string_view note) {
  if (status != CheckStatus::implausible) status = worse;
  if (!notes.empty()) notes += "; ";
  notes += note;
}

namespace {

// The launch speed through the air as the entries give it: the corrected
// speed at the departure angle, less the range wind.
double entriesAirSpeed(const RunData& d) {
  const double v = d.correctedSpeed;
  const double wind = d.rangeWind;
  const double theta = static_cast<double>(d.departureAngleDeg) * 3.141592654 / 180.0;
  return std::sqrt(std::max(0.0, v * v + wind * wind - 2 * v * wind * std::cos(theta)));
}

// How far the launch state's speed through the air may lie from the
// entries' before the run is not their case: a tenth of the speed, a fifth
// of the energy.
constexpr double launchSpeedShare = 0.1;

}  // namespace

double energyBound(const EntryValues& entries, const RunOutcome& outcome) {
  const RunData& d = outcome.final;
  // The launch state the integration starts from: its horizontal speed and
  // slope relative to the moving air set the energy, whatever the entries say.
  double speed = outcome.launchAirSpeed;
  // A launch slope too steep to hold (an infinite p): the entries' speed through the air.
  if (!std::isfinite(speed)) speed = entriesAirSpeed(d);
  const double drop = static_cast<double>(entries[1]) - static_cast<double>(d.y);
  return std::sqrt(std::max(0.0, speed * speed + 2 * gravity * drop));
}

namespace {

// The path under the ground short of 10 m, where the stop rule cannot hold.
void checkGroundCrossing(const RunOutcome& outcome, RunCheck& check) {
  if (outcome.firstStepUnderGround == 0) return;
  check.flag(CheckStatus::implausible,
             "under the ground after step " + std::to_string(outcome.firstStepUnderGround) +
                 " with x at most 10 m, where the stop rule cannot hold: the path went on "
                 "under the ground");
}

// The launch state's speed through the air against the entries'.
void checkLaunch(const RunOutcome& outcome, RunCheck& check) {
  const double given = entriesAirSpeed(outcome.final);
  const double launched = outcome.launchAirSpeed;
  if (!std::isfinite(launched) || std::fabs(launched - given) <= launchSpeedShare * given) return;
  check.flag(CheckStatus::implausible,
             "launched at " + fixedText(launched, 1) + " m/s through the air where the entries give " +
                 fixedText(given, 1) + " m/s: the launch in this range wind is not the case's");
}

// A landing on the way up, or one carried too far along a flat final slope.
void checkLanding(const EntryValues& entries, const RunOutcome& outcome, RunCheck& check) {
  if (outcome.status != RunStatus::landed) return;
  const float p = outcome.final.p;
  if (p > 0) {
    check.flag(CheckStatus::implausible, "landed while still climbing (slope " + significantText(p) +
                                             "): the stop rule's ground level of 0.005 m held on the way up");
    return;
  }
  if (p == 0) return;  // level: no slope to carry the range along
  const double carried = std::fabs(static_cast<double>(outcome.final.y) / p);
  const double step = std::fabs(static_cast<double>(entries[stepEntry]));
  if (carried > step && carried > 0.01 * std::fabs(outcome.values.range))
    check.flag(CheckStatus::implausible, "range carried " + fixedText(carried, 2) +
                                             " m along the final slope " + significantText(p) +
                                             " beyond the last step: a line along it does not place the landing");
}

}  // namespace

// The rules, each for a way the run can end with numbers that are not its case's:
// - stopped: a fault was answered No, so there are no results;
// - ended: the stop rule could never hold (a step of 0, say): not a landing;
// - a result not finite;
// - the time of flight not positive: time runs forward (a backward time
//   comes, like the next rule, from u at or below 0);
// - the horizontal speed u at 0 or below at launch or after any step: the
//   method integrates over x, and dt = dx / u; a fragment that stops or turns
//   back in x has no such path (it comes from steps too coarse for a steep
//   descent, where u is small and every step overshoots);
// - the terminal speed above the energy bound: the same coarse steps on a
//   steep descent give speeds far above the launch speed;
// - under the ground and going down after a step, while x was at most
//   10 m: the stop rule needs x beyond 10 m, so a throw that comes down short
//   of that goes on under the ground, and its range, time and speed are of a
//   path that is not there (a slow or a downward throw);
// - the launch state's speed through the air (|u|·sqrt(1 + p²)) more than a
//   tenth from the entries' (the speed at the angle, less the range wind):
//   the launch takes the speed through the air times the cosine of the
//   ground angle for u, and the slope through the air for p, which agree
//   only without a range wind; on a steep launch in a wind (or one where the
//   wind nears the horizontal speed) the run then starts with an energy the
//   entries do not hold, and flies a path they do not give;
// - landed while still climbing: the stop rule takes y at most 0.005 m for
//   the ground, so a flat throw from the ground that is still that low past
//   10 m stops there on its way up, and its range comes from a line through
//   the last two points that meets the ground behind them;
// - the range carried along the final slope more than one step beyond the
//   last point and by more than a hundredth of the range: the stop rule met
//   its ground level of 0.005 m above the ground on a path so flat (near its
//   vertex) that a line along its slope does not place the landing (0.01
//   degrees from the ground at step 0.1: 13.59 m for a landing at 12.6 m), or
//   ended so far under the ground that the line back up is longer than a step;
// - a fault that left the drag out (see dragLeftOutNote).
RunCheck checkRun(const EntryValues& entries, const RunOutcome& outcome) {
  RunCheck check;
  if (outcome.status == RunStatus::stopped) {
    check.flag(CheckStatus::implausible, "stopped at a fault: no results");
    return check;
  }
  if (outcome.status == RunStatus::ended)
    check.flag(CheckStatus::implausible, "ended without coming back to ground level");
  const ResultValues& v = outcome.values;
  checkFinite(v, check);
  // The time itself, not its rounding: a one-step landing from past 10 m
  // takes a ten-thousandth of a second, and rounds to 0.00.
  if (outcome.final.t <= 0)
    check.flag(CheckStatus::implausible,
               "time of flight " + significantText(outcome.final.t, 6) + " s not positive");
  if (outcome.leastHorizontalSpeed <= 0) {
    const std::string where = outcome.leastHorizontalSpeedStep == 0
                                  ? std::string("at launch")
                                  : "at step " + std::to_string(outcome.leastHorizontalSpeedStep);
    check.flag(CheckStatus::implausible,
               "horizontal speed " + significantText(outcome.leastHorizontalSpeed) + " m/s " + where +
                   ": distance no longer stands for time");
  }
  const double bound = energyBound(entries, outcome);
  if (std::isfinite(v.terminalSpeed) && v.terminalSpeed > bound + energyAllowance(bound))
    check.flag(CheckStatus::implausible, "terminal speed " + fixedText(v.terminalSpeed, 0) +
                                             " m/s above the energy bound " + fixedText(bound, 0) +
                                             " m/s");
  checkGroundCrossing(outcome, check);
  checkLaunch(outcome, check);
  checkLanding(entries, outcome, check);
  if (const auto note = dragLeftOutNote(outcome)) check.flag(CheckStatus::implausible, *note);
  return check;
}

}  // namespace fragtraj

#include "flight/calculator_check.h"

#include <cmath>
#include <string>

#include "base/number_text.h"

namespace fragtraj::flight {

namespace {

double relativeDifference(double stated, double reference) {
  if (stated == reference) return 0;
  return std::fabs(stated - reference) / std::fabs(reference);
}

// The calculator's speed through the air at its last step, before the
// record's rounding to whole m/s (which would hide a few per cent at the
// speeds light fragments end with).
double finalPathSpeed(const RunOutcome& outcome) {
  const double u = outcome.final.u;
  const double p = outcome.final.p;
  return u * std::sqrt(p * p + 1);
}

// Within TOLERANCE of REFERENCE, or within the record's rounding of it.
bool within(double stated, double reference, double tolerance, double rounding) {
  return std::fabs(stated - reference) <= tolerance * std::fabs(reference) + rounding;
}

// "after its path meets the ground" / "before": where the time of flight falls.
std::string timeNote(double stated, double reference) {
  const double late = stated - reference;
  return "time of flight " + fixedText(stated, 2) + " s, " + fixedText(std::fabs(late), 2) + " s " +
         (late > 0 ? "after" : "before") + " its path meets the ground";
}

std::string rangeNote(double stated, double reference) {
  const double beyond = stated - reference;
  return "range " + fixedText(stated, 2) + " m, " + fixedText(std::fabs(beyond), 2) + " m " +
         (beyond > 0 ? "beyond" : "short of") + " where its path meets the ground at " +
         fixedText(reference, 2) + " m";
}

std::string speedNote(double stated, double reference) {
  return "terminal speed " + fixedText(stated, 1) + " m/s where its path meets the ground at " +
         fixedText(reference, 1) + " m/s";
}

// The differences beyond the tolerance, in words, and how far under the
// ground the last step ended when that made the run late or long.
std::string comparisonNotes(const RunOutcome& outcome, const AccurateResults& own,
                            const FlightComparison& c) {
  std::string notes;
  const auto add = [&notes](const std::string& note) {
    if (!notes.empty()) notes += "; ";
    notes += note;
  };
  if (c.timeBeyond) add(timeNote(outcome.values.timeOfFlight, own.timeOfFlight));
  if (c.rangeBeyond) add(rangeNote(outcome.values.range, own.range));
  if (c.speedBeyond) add(speedNote(finalPathSpeed(outcome), own.terminalSpeed));
  // Late or long because the last step went on under the ground: say how far.
  const bool overshot =
      (c.timeBeyond && static_cast<double>(outcome.values.timeOfFlight) > own.timeOfFlight) ||
      (c.rangeBeyond && static_cast<double>(outcome.values.range) > own.range);
  const double under = -static_cast<double>(outcome.final.y);
  if (overshot && under > 0.01) notes += ": the last step ends " + fixedText(under, 1) + " m under it";
  return notes;
}

FlightComparison compare(const RunOutcome& outcome, const AccurateResults& own, double tolerance) {
  FlightComparison c;
  const ResultValues& v = outcome.values;
  const double speed = finalPathSpeed(outcome);
  c.range = relativeDifference(v.range, own.range);
  c.timeOfFlight = relativeDifference(v.timeOfFlight, own.timeOfFlight);
  c.terminalSpeed = relativeDifference(speed, own.terminalSpeed);
  // The record's range and time are rounded to 2 decimals.
  c.rangeBeyond = !within(v.range, own.range, tolerance, 0.005);
  c.timeBeyond = !within(v.timeOfFlight, own.timeOfFlight, tolerance, 0.005);
  c.speedBeyond = !within(speed, own.terminalSpeed, tolerance, 0);
  return c;
}

}  // namespace

RunCheck checkCalculatorRun(const EntryValues& entries, const RunOutcome& outcome,
                            const CalculatorCheckOptions& options) {
  RunCheck check = checkRun(entries, outcome);
  if (outcome.status == RunStatus::stopped) return check;
  AccurateOptions flightOptions;
  flightOptions.rtol = options.rtol;
  flightOptions.cancel = options.cancel;
  const AccurateOutcome own = flyCalculatorLaunch(entries, flightOptions);
  if (!own.landed || own.check.status != CheckStatus::ok) {
    if (check.status == CheckStatus::ok)
      check.notes = "not compared: its own flight is " +
                    std::string(checkStatusName(own.check.status)) + ": " + own.check.notes;
    return check;
  }
  const ResultValues& v = outcome.values;
  if (!(std::isfinite(v.range) && std::isfinite(v.timeOfFlight) && std::isfinite(finalPathSpeed(outcome))))
    return check;
  check.comparison = compare(outcome, own.values, options.tolerance);
  // An implausible run's notes already say why its numbers are not the case's.
  if (check.status != CheckStatus::ok) return check;
  const std::string notes = comparisonNotes(outcome, own.values, *check.comparison);
  if (!notes.empty()) check.flag(CheckStatus::unconverged, notes);
  return check;
}

}  // namespace fragtraj::flight

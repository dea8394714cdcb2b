/*
 * Flies a case from its entries to its landing and gathers the results. The three entry points
 * share one path through fly: prepare the entries, derive forces and launch state, check them,
 * integrate, then check the flight. They differ in the function that supplies the launch state and
 * in whether warnings and report rows are added afterwards. A failed preparation check ends the
 * path before anything is integrated.
 */
#include "flight/accurate_flight.h"

#include <cmath>
#include <string>

#include "base/number_text.h"
#include "flight/accurate_check.h"
#include "model/floating_point.h"
#include "model/run_case.h"

namespace fragtraj::flight {

namespace {

// Answers Yes to every fault of the preparation, as a headless run does,
// and keeps the statement of the first: a fault leaves a coefficient 0.
class PreparationFaults final : public FaultReporter {
 public:
  bool stopRequested() const override { return false; }
  BoxAnswer showMessageBox(const MessageBoxRequest&) override { return BoxAnswer::notShown; }
  BoxAnswer reportFault(unsigned, StatementNumber statement) override {
    // Faults at 124 and then 130 leave 124, which checkPreparation words differently from the
    // others.
    if (first == 0) first = statement;
    return BoxAnswer::yes;
  }
  StatementNumber first = 0;
};

struct Preparation {
  RunData data;
  StatementNumber firstFault = 0;  // 0: none
};

// The calculator's preparation of ENTRIES: coefficients, air and launch state.
Preparation prepared(const EntryValues& entries) {
  setUpFloatingPoint();
  Preparation p;
  PreparationFaults reporter;
  FaultState faults(reporter);
  prepareRun(p.data, entries, faults);
  p.firstFault = reporter.first;
  return p;
}

// The departure angle and ballistic coefficient come from the preparation, the rest from the path.
// The end is the last point reached, so a flight that gave up gets values too; landed tells the
// two apart.
AccurateResults resultsOf(const Integration& flown, const RunData& data) {
  AccurateResults r;
  const PathPoint& end = flown.last;
  r.range = end.x;
  r.yAtRange = end.y;
  r.departureAngle = data.departureAngleDeg;
  r.timeOfFlight = end.t;
  r.terminalSpeed = end.airSpeed;
  r.terminalAngle = end.airAngle;
  r.deflection = end.z;
  r.vertexX = flown.vertex.x;
  r.vertexY = flown.vertex.y;
  r.ballisticCoefficient = data.ballisticCoefficient;
  r.impactSpeed = end.groundSpeed;
  return r;
}

std::array<std::string, reportRowCount> reportOf(const AccurateResults& r) {
  // The order must match the first seven report rows, as the index pairs each value with its
  // label. Rows 7 and 8 are completed after the loop.
  const double values[] = {r.range, r.yAtRange, r.departureAngle, r.timeOfFlight,
                           r.terminalSpeed, r.terminalAngle, r.deflection};
  std::array<std::string, reportRowCount> rows;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    rows[row] = std::string(reportRows[row].label);
    if (row < std::size(values)) rows[row] += shortestText(values[row]);
  }
  rows[7] += "( " + shortestText(r.vertexX) + " , " + shortestText(r.vertexY) + " )";
  rows[8] += shortestText(r.ballisticCoefficient);
  return rows;
}

// The flight alone: no report texts and no warnings.
AccurateOutcome fly(const EntryValues& entries, const AccurateOptions& options,
                    LaunchState (*launchOf)(const RunData&)) {
  const Preparation preparation = prepared(entries);
  const RunData& data = preparation.data;
  Forces forces = forcesOf(data);
  // Set before the check and before the path is built, since FlightPath keeps its own copy of the
  // forces.
  forces.machDrag = options.machDrag;
  const LaunchState launch = launchOf(data);
  AccurateOutcome outcome;
  outcome.rtol = options.rtol;
  outcome.check = checkPreparation(forces, launch, preparation.firstFault);
  // Here landed is still false and the values are 0; the check carries the reason.
  if (outcome.check.status != CheckStatus::ok) return outcome;
  const Integration flown = integratePath(FlightPath(forces, launch), options);
  outcome.landed = flown.end == IntegrationEnd::landed;
  outcome.landedAtLaunch = flown.landedAtLaunch;
  outcome.values = resultsOf(flown, data);
  outcome.steps = flown.counts;
  // This replaces the preparation's check, whose status is ok by now.
  outcome.check = checkFlight(flown, launch, options);
  return outcome;
}

}  // namespace

AccurateOutcome flyAccurateNumbers(const EntryValues& entries, const AccurateOptions& options) {
  return fly(entries, options, entriesLaunch);
}

AccurateOutcome flyAccurate(const EntryValues& entries, const AccurateOptions& options) {
  AccurateOutcome outcome = flyAccurateNumbers(entries, options);
  outcome.warnings = entryWarnings(entries);
  // Without a landing the rows stay empty strings, while the warnings are given either way.
  if (outcome.landed) outcome.report = reportOf(outcome.values);
  return outcome;
}

AccurateOutcome flyCalculatorLaunch(const EntryValues& entries, const AccurateOptions& options) {
  return fly(entries, options, calculatorLaunch);
}

}  // namespace fragtraj::flight

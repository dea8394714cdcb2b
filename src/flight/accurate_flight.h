// The accurate flight of a case: the calculator's forces, derived from the
// same entries by the calculator's own preparation, flown over time in double
// to a tolerance, landing where the path first comes down through the ground.
#pragma once

#include <array>
#include <string>

#include "flight/path_integration.h"
#include "model/entries.h"
#include "model/entry_warnings.h"
#include "model/results.h"
#include "model/run_check.h"

namespace fragtraj::flight {

using AccurateOptions = IntegrationOptions;

// The calculator's nine results formed at the landing, in double and not
// rounded, and the speed over the ground there.
struct AccurateResults {
  double range = 0;           // along the line of fire over the ground, range-wind drift included, m
  double yAtRange = 0;        // the height at the range: 0 once landed
  double departureAngle = 0;  // as entered, degrees
  double timeOfFlight = 0;    // s
  double terminalSpeed = 0;   // through the air, m/s
  double terminalAngle = 0;   // through the air, degrees; negative while falling
  double deflection = 0;      // across the line of fire, + to the right, m
  double vertexX = 0;         // the highest point, range-wind drift included, m
  double vertexY = 0;         // m
  double ballisticCoefficient = 0;
  double impactSpeed = 0;     // over the ground at the landing, m/s
};

struct AccurateOutcome {
  bool landed = false;          // the landing was found (else where the flight gave up)
  bool landedAtLaunch = false;  // at or under the ground with no climb above it: range 0 from the launch point
  AccurateResults values;
  StepCounts steps;
  double rtol = defaultRtol;
  RunCheck check;
  EntryWarnings warnings;
  // The nine rows as the panel labels them, each value in its shortest exact text.
  std::array<std::string, reportRowCount> report;
};

// The case's own flight: the launch the entries give, relative to the moving air.
AccurateOutcome flyAccurate(const EntryValues& entries, const AccurateOptions& options = {});

// The same flight, its numbers only: no report texts and no warnings (a
// field's fragments need neither, and they are a tenth of a flight's cost).
AccurateOutcome flyAccurateNumbers(const EntryValues& entries, const AccurateOptions& options = {});

// The calculator's launch state (its u and slope through the air) flown
// accurately: the path the calculator's equations give for its own launch,
// which its run is held to. Its numbers only: no report, no warnings.
AccurateOutcome flyCalculatorLaunch(const EntryValues& entries, const AccurateOptions& options = {});

}  // namespace fragtraj::flight

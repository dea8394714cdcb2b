// The accurate flight's integration: Dormand-Prince 5(4) with step control
// and dense output over time, until the path first comes down through the
// ground, which a bracketing root finder places on the dense output.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "flight/flight_path.h"

namespace fragtraj::flight {

inline constexpr double defaultRtol = 1e-8;
// The tolerances a flight takes: below 1e-14 the step control cannot tell the
// error from the rounding of doubles; at 1e-2 and above it is no longer the
// accurate flight.
inline constexpr double leastRtol = 1e-14;
inline constexpr double rtolBelow = 1e-2;
inline constexpr const char* rtolBounds = "a tolerance from 1e-14 up to below 0.01";
inline bool rtolWithinBounds(double rtol) { return rtol >= leastRtol && rtol < rtolBelow; }
// Steps tried (accepted and rejected) before a flight gives up; a flight of
// minutes takes a few hundred at the default tolerance.
inline constexpr long defaultMaxSteps = 100000;

struct StepCounts {
  long accepted = 0;
  long rejected = 0;
  long evaluations = 0;  // of the equations of motion
};

// One accepted step, with the dense output over it.
class StepSpan {
 public:
  virtual ~StepSpan() = default;
  virtual double startTime() const = 0;
  virtual double endTime() const = 0;
  // The point at time T, within the step.
  virtual PathPoint at(double t) const = 0;
  // The time of the vertex, when it falls within the step.
  virtual std::optional<double> vertexTime() const = 0;
  // True for the step that ends at the landing.
  virtual bool landing() const = 0;
};

// Sees every accepted step as it is taken (the trajectory tables).
class PathObserver {
 public:
  virtual ~PathObserver() = default;
  // STEP counts the accepted steps from 1; the last one ends at the landing.
  virtual void afterStep(const StepSpan& span, long step) = 0;
};

struct IntegrationOptions {
  double rtol = defaultRtol;
  long maxSteps = defaultMaxSteps;
  PathObserver* observer = nullptr;
  // Set from another thread to abandon the flight between steps (RunCancelled).
  const std::atomic<bool>* cancel = nullptr;
  // The drag's factor by Mach number; none: the drag law as it stands.
  const MachDrag* machDrag = nullptr;
};

enum class IntegrationEnd {
  landed,         // the ground crossing was found
  stepTooSmall,   // the step control could not meet the tolerance
  stepBound,      // maxSteps tried without landing
  notFinite,      // the state left the numbers
};

struct Integration {
  IntegrationEnd end = IntegrationEnd::landed;
  PathPoint last;                 // the landing, or where the flight gave up
  PathPoint vertex;               // the highest point (the launch point when it never climbs)
  StepCounts counts;
  bool landedAtLaunch = false;    // at or under the ground with no climb above it
};

// The absolute tolerance beside RTOL: errors below RTOL × 1 m (or m/s) are
// met, so that a height or speed passing through zero does not stall the step.
double absoluteTolerance(double rtol);

Integration integratePath(const FlightPath& path, const IntegrationOptions& options);

}  // namespace fragtraj::flight

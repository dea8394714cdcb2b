// The two flights behind the worst-case searches.
#include "worstcase/case_flight.h"

#include <algorithm>
#include <cmath>

#include "worstcase/max_range.h"

namespace fragtraj {

namespace {

const std::size_t launchXEntry = *entryIndex("launch_x");
const std::size_t launchYEntry = *entryIndex("launch_y");

// Adds the accurate flight's path to an envelope. An accepted step is long
// (a few hundred make a flight) and the path curves within it, so each step
// is followed on the dense output in pieces no longer than a bin across and
// up, and through its vertex, where the path is highest.
class AccurateEnvelopeObserver final : public flight::PathObserver {
 public:
  explicit AccurateEnvelopeObserver(SafetyEnvelope& envelope) : envelope_(envelope) {}

  void afterStep(const flight::StepSpan& span, long step) override {
    if (step == 1) {
      const flight::PathPoint start = span.at(span.startTime());
      last_ = {start.x, start.y};
      if (!(start.y < 0)) envelope_.addPoint(start.x, static_cast<float>(start.y));
    }
    const std::optional<double> top = span.vertexTime();
    if (top) followUntil(span, span.startTime(), *top);
    followUntil(span, top.value_or(span.startTime()), span.endTime());
  }

 private:
  static constexpr long maxPiecesPerStep = 4096;

  struct Point {
    double x, y;
  };

  // The path from time FROM to UNTIL in pieces no longer than a bin, across
  // and up: where it falls steeply, or a head wind turns its ground track
  // back, a piece a bin wide would cut its corner.
  void followUntil(const flight::StepSpan& span, double from, double until) {
    if (!(until > from)) return;
    const flight::PathPoint start = span.at(from);
    const flight::PathPoint end = span.at(until);
    const double length = std::fabs(end.x - start.x) + std::fabs(end.y - start.y);
    const double pieces =
        std::clamp(std::ceil(length / envelope_.binWidth()), 1.0, static_cast<double>(maxPiecesPerStep));
    const long count = static_cast<long>(pieces);
    for (long k = 1; k <= count; ++k) {
      const bool landing = k == count && span.landing() && until == span.endTime();
      const flight::PathPoint p = k == count ? end : span.at(from + (until - from) * k / pieces);
      lineTo({p.x, landing ? 0.0 : p.y});
    }
  }

  void lineTo(Point next) {
    envelope_.addAboveGround(last_.x, static_cast<float>(last_.y), next.x, static_cast<float>(next.y));
    last_ = next;
  }

  SafetyEnvelope& envelope_;
  Point last_{0, 0};
};

FlownCase flownByCalculator(const EntryValues& entries, FaultPolicy policy, SafetyEnvelope* path,
                            const CancelFlag* cancel) {
  FlownCase flown;
  if (path != nullptr) {
    EnvelopeObserver observer(*path, entries[launchXEntry], entries[launchYEntry]);
    flown.run = runCase(entries, policy, &observer, cancel);
  } else {
    flown.run = runCase(entries, policy, nullptr, cancel);
  }
  flown.counts = rangeCounts(entries, flown.run);
  if (flown.run.status != RunStatus::stopped) flown.range = flown.run.values.range;
  return flown;
}

}  // namespace

FlownCase CaseFlight::fly(const EntryValues& entries, SafetyEnvelope* path, const CancelFlag* cancel) const {
  if (flight_ == Flight::calculator) return flownByCalculator(entries, policy_, path, cancel);
  flight::AccurateOptions options = accurate_;
  options.cancel = cancel;
  std::optional<AccurateEnvelopeObserver> observer;
  if (path != nullptr) options.observer = &observer.emplace(*path);
  FlownCase flown;
  flown.flight = Flight::accurate;
  flown.drag = drag_;
  const flight::AccurateOutcome& outcome = flown.accurate.emplace(flight::flyAccurate(entries, options));
  if (outcome.landed) flown.range = outcome.values.range;
  flown.counts = outcome.landed && outcome.check.status == CheckStatus::ok && std::isfinite(flown.range);
  return flown;
}

}  // namespace fragtraj

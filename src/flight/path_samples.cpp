/*
 * Turns accepted steps into table rows as the integration reports them: the step's end, or
 * multiples of the interval up to the vertex and then beyond it. The next multiple and latest
 * sample time carry over between steps, so an object serves one flight.
 */
#include "flight/path_samples.h"

#include "flight/bracketed_root.h"

namespace fragtraj::flight {

namespace {

// The landing is where the root finder put the ground: height 0, as the results have it.
PathPoint endOf(const StepSpan& span) {
  PathPoint point = span.at(span.endTime());
  if (span.landing()) point.y = 0;
  return point;
}

}  // namespace

void PathSamples::afterStep(const StepSpan& span, long step) {
  if (by_ == SampleBy::step) {
    sample(endOf(span), step, span.vertexTime().has_value(), span.landing());
    return;
  }
  if (step == 1) launchX_ = span.at(span.startTime()).x;
  if (const std::optional<double> top = span.vertexTime()) {
    sampleUntil(span, step, *top);
    sample(span.at(*top), step, true, false);
    lastSampled_ = *top;
  }
  sampleUntil(span, step, span.endTime());
  // A multiple falling exactly on the landing was already marked last by sampleUntil; this avoids
  // a second row.
  if (span.landing() && lastSampled_ < span.endTime()) sample(endOf(span), step, false, true);
}

void PathSamples::sampleUntil(const StepSpan& span, long step, double until) {
  for (;;) {
    double t = 0;
    if (by_ == SampleBy::time) {
      t = static_cast<double>(next_) * every_;
      // Multiples past this span wait for a later one: with 0.5 s and next_ 2, a span to 2.3 gives
      // 1.0, 1.5 and 2.0, leaving 2.5.
      if (t > until) return;
    } else {
      // The first time the path reaches the next distance, on the dense output.
      const double target = launchX_ + static_cast<double>(next_) * every_;
      const auto short_ = [&](double time) { return target - span.at(time).x; };
      const double from = std::max(span.startTime(), lastSampled_);
      const double before = short_(from), after = short_(until);
      if (after > 0) return;
      t = next_ == 0 ? span.startTime() : fallThroughZero(short_, from, until, before, after);
    }
    const bool last = span.landing() && t == span.endTime();
    sample(last ? endOf(span) : span.at(t), step, false, last);
    lastSampled_ = t;
    ++next_;
  }
}

}  // namespace fragtraj::flight

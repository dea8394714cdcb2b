// The rows a trajectory table shows of an accurate flight: one per accepted
// step, or points of the dense output at every multiple of a time or of a
// distance along the line of fire over the ground. The vertex and the
// landing are marked.
#pragma once

#include "flight/path_integration.h"

namespace fragtraj::flight {

enum class SampleBy {
  step,      // the point at the end of every accepted step
  time,      // every multiple of the interval from launch, s
  distance,  // every multiple of the interval from the launch point along the line of fire, m
};

class PathSamples : public PathObserver {
 public:
  // EVERY: the interval (for time and distance), above 0.
  PathSamples(SampleBy by, double every) : by_(by), every_(every) {}
  void afterStep(const StepSpan& span, long step) final;

 protected:
  // POINT lies in accepted step STEP; VERTEX and LAST mark the highest point
  // and the landing (in step rows, the steps that hold them).
  virtual void sample(const PathPoint& point, long step, bool vertex, bool last) = 0;

 private:
  // The samples of SPAN up to time UNTIL (the vertex or its end), in order.
  void sampleUntil(const StepSpan& span, long step, double until);

  SampleBy by_;
  double every_;
  long next_ = 0;        // the next multiple of the interval to sample
  double launchX_ = 0;   // the distances' origin
  double lastSampled_ = -1;  // the time of the latest sample
};

}  // namespace fragtraj::flight

// The safety envelope: for bins of ground distance, the greatest height any
// of a set of paths reaches there, the boundary of the space a fragment can
// reach. Collected from the runs' steps; no I/O here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/integration_loop.h"
#include "model/run_data.h"

namespace fragtraj {

class SafetyEnvelope {
 public:
  struct Bin {
    double from = 0;  // ground distance, m: the bin is [from, to)
    double to = 0;
    float height = 0;  // the greatest height reached in the bin, m
  };

  // BIN_WIDTH in metres, positive and finite.
  explicit SafetyEnvelope(double binWidth);

  double binWidth() const { return width_; }

  // The path went straight from (X0, Y0) to (X1, Y1) (ground distance and
  // height): every bin the segment crosses gets the segment's greatest
  // height inside it. Non-finite points are passed over.
  void addSegment(double x0, float y0, double x1, float y1);
  // A single point of a path (its start, say).
  void addPoint(double x, float y) { addSegment(x, y, x, y); }
  // The part of the segment at or above the ground: a path's last step may
  // end under it, and no bin gets a negative height or is reached by a path
  // only under the ground.
  void addAboveGround(double x0, float y0, double x1, float y1);

  // Takes the greater height bin by bin; the result does not depend on the
  // order in which envelopes are merged.
  void merge(const SafetyEnvelope& other);

  // The bins reached, by ground distance.
  std::vector<Bin> bins() const;
  // The greatest height of any bin; NaN when none is reached.
  float highest() const;
  // How far PATH would raise this envelope, at most over its bins (infinite
  // where it reaches a bin this one has not); 0 when it raises nothing.
  float riseBy(const SafetyEnvelope& path) const;
  // Points passed over because they lay farther than maxBins from the first one.
  std::size_t droppedPoints() const { return dropped_; }
  // The warning for the dropped points; empty when there are none.
  std::string droppedWarning() const;

  // Bins kept at most (16 MB of heights), so that a path gone astray cannot
  // take all memory: 4194 km in 1 m bins.
  static constexpr long maxBins = 1L << 22;

 private:
  bool reserveBins(long first, long last);

  double width_;
  long origin_ = 0;             // bin index of heights_[0]
  std::vector<float> heights_;  // NaN where no path has been
  std::size_t dropped_ = 0;
};

// Adds each step of a run to an envelope, joined to the point before it, as
// far as it is above the ground.
class EnvelopeObserver final : public StepObserver {
 public:
  // Starts the path at the launch point (LAUNCH_X, LAUNCH_Y).
  EnvelopeObserver(SafetyEnvelope& envelope, float launchX, float launchY);
  void afterStep(const RunData& data, long step, bool vertex) override;

 private:
  void addAboveGround(float x, float y);

  SafetyEnvelope& envelope_;
  float lastX_, lastY_;
};

}  // namespace fragtraj

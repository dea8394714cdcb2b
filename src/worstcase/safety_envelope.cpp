// Envelope bins: heights kept in one array over the bins reached so far.
#include "worstcase/safety_envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/results.h"

namespace fragtraj {

namespace {

// NaN stands for "no path came here". It cannot clash with a stored height, since addSegment turns
// away ends that are not finite, but it must be tested with isnan because it compares unequal even
// to itself.
constexpr float unreached = std::numeric_limits<float>::quiet_NaN();

// The greater height; an unreached bin takes the other's. Of 0 and -0 the
// 0, so that the order of merging cannot show in the sign.
float higher(float a, float b) {
  // The NaN tests come first, as std::max would give a result that depends on argument order. Two
  // unreached bins stay unreached.
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  if (a == b) return std::signbit(a) ? b : a;
  return std::max(a, b);
}

}  // namespace

SafetyEnvelope::SafetyEnvelope(double binWidth) : width_(binWidth) {}

// Makes the array cover bins first to last as well as those already held, new ones unreached. On
// false nothing has changed. With bins 2 to 4 held, a request for 0 to 1 puts two in front, giving
// origin 0 and size 5.
bool SafetyEnvelope::reserveBins(long first, long last) {
  if (heights_.empty()) {
    if (last - first + 1 > maxBins) return false;
    origin_ = first;
    heights_.assign(static_cast<std::size_t>(last - first + 1), unreached);
    return true;
  }
  const long lo = std::min(first, origin_);
  const long hi = std::max(last, origin_ + static_cast<long>(heights_.size()) - 1);
  if (hi - lo + 1 > maxBins) return false;
  // The count needs the old origin_, so this goes before origin_ is moved; inserting in front
  // keeps each height on its own bin.
  if (lo < origin_) heights_.insert(heights_.begin(), static_cast<std::size_t>(origin_ - lo), unreached);
  origin_ = lo;
  heights_.resize(static_cast<std::size_t>(hi - lo + 1), unreached);
  return true;
}

void SafetyEnvelope::addSegment(double x0, float y0, double x1, float y1) {
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return;
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const double firstBin = std::floor(x0 / width_);
  const double lastBin = std::floor(x1 / width_);
  // Far beyond any array we would keep: passed over, and counted.
  constexpr double limit = 1e15;
  // The limit is tested before the casts, because converting a double outside long's range is
  // undefined. A segment that does not fit is dropped whole.
  if (std::fabs(firstBin) > limit || std::fabs(lastBin) > limit ||
      !reserveBins(static_cast<long>(firstBin), static_cast<long>(lastBin))) {
    ++dropped_;
    return;
  }
  const long first = static_cast<long>(firstBin);
  const long last = static_cast<long>(lastBin);
  // On the straight line between the two points the height is greatest at an
  // end of the part inside the bin.
  auto heightAt = [&](double x) {
    if (x1 == x0) return std::max(y0, y1);
    const double share = (x - x0) / (x1 - x0);
    return static_cast<float>(y0 + (static_cast<double>(y1) - y0) * share);
  };
  // With width 10, a segment from (5, 0) to (25, 20) gives bin 0 the height 5, bin 1 the height 15
  // and bin 2 the height 20.
  for (long bin = first; bin <= last; ++bin) {
    const double from = std::max(x0, static_cast<double>(bin) * width_);
    const double to = std::min(x1, static_cast<double>(bin + 1) * width_);
    const float height =
        bin == first && bin == last ? std::max(y0, y1)
        : bin == first              ? std::max(y0, heightAt(to))
        : bin == last               ? std::max(heightAt(from), y1)
                                    : std::max(heightAt(from), heightAt(to));
    float& kept = heights_[static_cast<std::size_t>(bin - origin_)];
    kept = higher(kept, height);
  }
}

// Bins are matched by index alone, so both envelopes need the same bin width.
void SafetyEnvelope::merge(const SafetyEnvelope& other) {
  if (other.heights_.empty()) return;
  const long otherLast = other.origin_ + static_cast<long>(other.heights_.size()) - 1;
  if (!reserveBins(other.origin_, otherLast)) {
    dropped_ += other.heights_.size();
    return;
  }
  for (std::size_t i = 0; i < other.heights_.size(); ++i) {
    // The offset cannot be negative: reserveBins has brought origin_ down to other.origin_ or
    // lower.
    float& kept = heights_[static_cast<std::size_t>(other.origin_ - origin_) + i];
    kept = higher(kept, other.heights_[i]);
  }
  dropped_ += other.dropped_;
}

std::vector<SafetyEnvelope::Bin> SafetyEnvelope::bins() const {
  std::vector<Bin> out;
  for (std::size_t i = 0; i < heights_.size(); ++i) {
    if (std::isnan(heights_[i])) continue;
    const double index = static_cast<double>(origin_ + static_cast<long>(i));
    out.push_back({index * width_, (index + 1) * width_, heights_[i]});
  }
  return out;
}

// NaN when no bin has been reached.
float SafetyEnvelope::highest() const {
  float out = unreached;
  for (float height : heights_) out = higher(out, height);
  return out;
}

// The most by which the path tops the heights kept here, 0 if it nowhere does, and infinity once
// it enters a bin not reached here. Neither envelope is changed.
float SafetyEnvelope::riseBy(const SafetyEnvelope& path) const {
  float rise = 0;
  const long last = origin_ + static_cast<long>(heights_.size()) - 1;
  for (std::size_t i = 0; i < path.heights_.size(); ++i) {
    const float height = path.heights_[i];
    if (std::isnan(height)) continue;
    const long bin = path.origin_ + static_cast<long>(i);
    const float kept = bin < origin_ || bin > last ? unreached
                                                   : heights_[static_cast<std::size_t>(bin - origin_)];
    if (std::isnan(kept)) return std::numeric_limits<float>::infinity();
    rise = std::max(rise, height - kept);
  }
  return rise;
}

EnvelopeObserver::EnvelopeObserver(SafetyEnvelope& envelope, float launchX, float launchY)
    : envelope_(envelope), lastX_(launchX), lastY_(launchY) {
  if (!(launchY < 0)) envelope_.addPoint(launchX, launchY);
}

void EnvelopeObserver::afterStep(const RunData& data, long, bool) {
  const float x = groundPosition(data);  // as the vertex is placed
  // This uses the previous point, so lastX_ and lastY_ are updated only afterwards. They follow
  // the path below ground too, so that a later crossing is cut from the right point.
  addAboveGround(x, data.y);
  lastX_ = x;
  lastY_ = data.y;
}

void EnvelopeObserver::addAboveGround(float x, float y) { envelope_.addAboveGround(lastX_, lastY_, x, y); }

void SafetyEnvelope::addAboveGround(double x0, float y0, double x1, float y1) {
  if (!(y0 < 0 || y1 < 0)) {
    addSegment(x0, y0, x1, y1);
    return;
  }
  if (!(y0 >= 0 || y1 >= 0)) return;  // wholly under the ground (or not a number)
  // Where the straight segment meets the ground.
  const double share = static_cast<double>(y0) / (static_cast<double>(y0) - y1);
  const double ground = x0 + share * (x1 - x0);
  if (y0 >= 0) addSegment(x0, y0, ground, 0.0f);
  else addSegment(ground, 0.0f, x1, y1);
}

std::string SafetyEnvelope::droppedWarning() const {
  if (dropped_ == 0) return {};
  return "the envelope keeps " + std::to_string(maxBins) + " bins; " + std::to_string(dropped_) +
         " points beyond them passed over";
}

}  // namespace fragtraj

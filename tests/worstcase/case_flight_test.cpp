// The accurate flight's path in an envelope, against the same path sampled
// every 0.1 ms by the trajectory table's sampler on the dense output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "flight/path_samples.h"
#include "worstcase/case_flight.h"

namespace fragtraj {
namespace {

// The greatest height of the samples in each bin of WIDTH, by bin index.
class BinnedSamples final : public flight::PathSamples {
 public:
  BinnedSamples(double every, double width) : PathSamples(flight::SampleBy::time, every), width_(width) {}
  std::map<long, double> highest;

 private:
  void sample(const flight::PathPoint& point, long, bool, bool) override {
    const long bin = static_cast<long>(std::floor(point.x / width_));
    const auto [at, fresh] = highest.emplace(bin, point.y);
    if (!fresh) at->second = std::max(at->second, point.y);
  }
  double width_;
};

TEST(CaseFlight, TheAccurateEnvelopeFollowsThePathThroughEveryBin) {
  // A climb and a steep fall in a head wind, from a raised launch point.
  const EntryValues cases[] = {{3, 12, 45, 300, 15, 21, 760, 0.5f, 1, 0.01f, 7800, -4, 2, 1},
                               {0, 0, 80, 150, 15, 21, 760, 0.5f, 1, 0.002f, 2700, 0, 0, 1}};
  constexpr double width = 2;
  for (const EntryValues& entries : cases) {
    SafetyEnvelope envelope(width);
    const FlownCase flown = CaseFlight(flight::AccurateOptions{}, nullptr).fly(entries, &envelope);
    ASSERT_TRUE(flown.counts);
    BinnedSamples samples(1e-4, width);
    flight::AccurateOptions sampled;
    sampled.observer = &samples;
    flight::flyAccurate(entries, sampled);
    const auto bins = envelope.bins();
    ASSERT_EQ(bins.size(), samples.highest.size());
    for (const SafetyEnvelope::Bin& bin : bins) {
      const double truth = samples.highest.at(static_cast<long>(std::lround(bin.from / width)));
      // The envelope's straight pieces are a bin long at most and sag under
      // the path by centimetres; the samples, 0.1 ms apart, miss a bin's edge
      // by 3 cm at most. Pieces a bin wide but not a bin high cut the steep
      // fall's corners by 0.3 m.
      EXPECT_NEAR(bin.height, truth, 0.06) << bin.from;
    }
  }
}

}  // namespace
}  // namespace fragtraj

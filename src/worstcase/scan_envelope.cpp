// The envelope of the scanned paths and of the paths between them.
#include "worstcase/scan_envelope.h"

#include <algorithm>
#include <cmath>

#include <tbb/parallel_for.h>

namespace fragtraj {

FlownCase flyScannedAngle(const EntryValues& at, const MaxRangeSettings& settings,
                          EnvelopeMerger& envelope) {
  const CaseFlight flight = caseFlightOf(settings);
  if (!envelope.wanted()) return flight.fly(at, nullptr, settings.cancel);
  SafetyEnvelope path(envelope.binWidth());
  FlownCase flown = flight.fly(at, &path, settings.cancel);
  if (flown.counts) envelope.merge(path);
  return flown;
}

namespace {

const std::size_t angleEntry = *entryIndex("angle");

// Between the scanned angles the envelope takes more paths: a steep path
// has a sharp top, and between the tops of two paths a degree apart the
// envelope of the scan alone dips up to hundreds of metres below the one
// the model's paths make, in scallops near the source. A gap is halved
// while the path at its middle raises the envelope by more than a
// thousandth of its height, or does not count (a refused steep run, say)
// beside an end that does, down to a spacing of 1/64 degree. The paths of
// each round are compared with the envelope before it, so the angles run,
// and the envelope, do not depend on the order of the runs.
constexpr double envelopeFinestGap = 1.0 / 64;  // degrees
constexpr float envelopeRiseShare = 1e-3;       // of the envelope's greatest height
constexpr float envelopeLeastRise = 0.01f;      // m, for an envelope near the ground

struct AngleGap {
  double from, to;
  bool fromCounts, toCounts;  // whether the paths at its ends count
  double middle() const { return (from + to) / 2; }
};

// What the path at a gap's middle did: not count, count, or count and
// raise the envelope by more than its share.
enum class Middle : char { missing, counted, raised };

// The path at the middle of each of GAPS, added to the envelope when it counts.
std::vector<Middle> runMiddles(const EntryValues& entries, const std::vector<AngleGap>& gaps,
                               const MaxRangeSettings& settings) {
  const SafetyEnvelope before = *settings.envelope;
  const float highest = before.highest();
  const float least =
      std::max(envelopeLeastRise, std::isnan(highest) ? 0.0f : envelopeRiseShare * std::fabs(highest));
  std::vector<Middle> middles(gaps.size(), Middle::missing);
  EnvelopeMerger merger(settings.envelope);
  const CaseFlight flight = caseFlightOf(settings);
  auto runMiddle = [&](std::size_t i) {
    EntryValues at = entries;
    at[angleEntry] = static_cast<float>(gaps[i].middle());
    SafetyEnvelope path(before.binWidth());
    if (!flight.fly(at, &path, settings.cancel).counts) return;
    middles[i] = before.riseBy(path) > least ? Middle::raised : Middle::counted;
    merger.merge(path);
  };
  if (settings.parallel) {
    tbb::parallel_for(std::size_t{0}, gaps.size(), runMiddle);
  } else {
    for (std::size_t i = 0; i < gaps.size(); ++i) runMiddle(i);
  }
  return middles;
}

// The halves of the GAPS whose MIDDLES leave the envelope not filled in.
std::vector<AngleGap> unfilledHalves(const std::vector<AngleGap>& gaps,
                                     const std::vector<Middle>& middles) {
  std::vector<AngleGap> halves;
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    const AngleGap& gap = gaps[i];
    const bool middleCounts = middles[i] != Middle::missing;
    const bool unfilled =
        middles[i] == Middle::raised || (!middleCounts && (gap.fromCounts || gap.toCounts));
    if (!unfilled || gap.to - gap.from <= 2 * envelopeFinestGap) continue;
    halves.push_back({gap.from, gap.middle(), gap.fromCounts, middleCounts});
    halves.push_back({gap.middle(), gap.to, middleCounts, gap.toCounts});
  }
  return halves;
}

}  // namespace

long fillEnvelope(const EntryValues& entries, const std::vector<float>& angles,
                  const std::vector<bool>& counts, const MaxRangeSettings& settings) {
  std::vector<AngleGap> gaps;
  for (std::size_t i = 1; i < angles.size(); ++i)
    gaps.push_back({angles[i - 1], angles[i], counts[i - 1], counts[i]});
  long runs = 0;
  while (!gaps.empty()) {
    const std::vector<Middle> middles = runMiddles(entries, gaps, settings);
    runs += static_cast<long>(gaps.size());
    gaps = unfilledHalves(gaps, middles);
  }
  return runs;
}

}  // namespace fragtraj

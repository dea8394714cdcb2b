// The angle scan and its refinement.
#include "worstcase/max_range.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <boost/math/tools/minima.hpp>
#include <tbb/parallel_for.h>

#include "model/results.h"
#include "model/run_check.h"

#include "worstcase/bounded_search.h"
#include "worstcase/scan_envelope.h"

namespace fragtraj {

namespace {

const std::size_t angleEntry = *entryIndex("angle");
const std::size_t massEntry = *entryIndex("mass");
}  // namespace

std::string_view angleRangeProblem(const AngleRange& angles) {
  if (angles.from > angles.to) return "FROM <= TO";
  if (static_cast<double>(angles.to) - angles.from > maxAngleSpan) return "TO at most 360 above FROM";
  return {};
}

std::string_view statusName(MaxRangeStatus status) {
  return status == MaxRangeStatus::found ? "found" : "no_landing";
}

std::vector<float> scanAngles(const AngleRange& angles) {
  std::vector<float> out;
  const double span = static_cast<double>(angles.to) - angles.from;
  if (!(span >= 0 && span <= maxAngleSpan)) return out;  // NaN too
  const long whole = static_cast<long>(std::floor(span));
  for (long i = 0; i <= whole; ++i) out.push_back(static_cast<float>(angles.from + static_cast<double>(i)));
  if (out.back() < angles.to) out.push_back(angles.to);
  return out;
}

bool rangeCounts(const EntryValues& entries, const RunOutcome& outcome) {
  return outcome.status == RunStatus::landed && outcome.faultCount == 0 &&
         std::isfinite(outcome.values.range) && checkRun(entries, outcome).status == CheckStatus::ok;
}

bool rangeCounts(const CurvePoint& point) {
  return point.status == RunStatus::landed && point.faults == 0 && std::isfinite(point.range) &&
         point.check == CheckStatus::ok;
}

CurvePoint curvePoint(const EntryValues& entries, const RunOutcome& outcome) {
  CurvePoint point;
  const float angle = entries[angleEntry];
  const float mass = entries[massEntry];
  point.angle = angle;
  point.check = checkRun(entries, outcome).status;
  point.status = outcome.status;
  point.faults = static_cast<std::size_t>(outcome.faultCount);
  point.range = outcome.values.range;
  point.timeOfFlight = outcome.values.timeOfFlight;
  point.terminalSpeed = outcome.values.terminalSpeed;
  point.impactEnergy = static_cast<float>(impactEnergy(mass, outcome.values.terminalSpeed));
  return point;
}

CurvePoint curvePoint(const EntryValues& entries, const FlownCase& flown) {
  if (!flown.accurate) return curvePoint(entries, flown.run);
  const flight::AccurateOutcome& outcome = *flown.accurate;
  CurvePoint point;
  point.angle = entries[angleEntry];
  point.check = outcome.check.status;
  point.status = outcome.landed ? RunStatus::landed : RunStatus::ended;
  point.range = static_cast<float>(outcome.values.range);
  point.timeOfFlight = static_cast<float>(outcome.values.timeOfFlight);
  point.terminalSpeed = static_cast<float>(outcome.values.terminalSpeed);
  const double speed = outcome.values.impactSpeed;
  point.impactEnergy = static_cast<float>(0.5 * static_cast<double>(entries[massEntry]) * speed * speed);
  return point;
}

namespace {

// The scan's curve, one point per angle, and the runs whose range counts
// kept whole (a faulted one may carry millions of fault records).
struct Scan {
  std::vector<CurvePoint> curve;
  std::vector<std::optional<FlownCase>> counted;  // by angle; none where the range does not count
};

// Each angle's run is independent, so they may run in any order and on any
// thread; the results are placed by index.
Scan scanCurve(const EntryValues& entries, const std::vector<float>& angles,
               const MaxRangeSettings& settings) {
  const std::size_t count = angles.size();
  Scan scan;
  scan.curve.resize(count);
  scan.counted.resize(count);
  EnvelopeMerger envelope(settings.envelope);
  auto runAngle = [&](std::size_t i) {
    EntryValues at = entries;
    at[angleEntry] = angles[i];
    FlownCase flown = flyScannedAngle(at, settings, envelope);
    scan.curve[i] = curvePoint(at, flown);
    if (flown.counts) scan.counted[i] = std::move(flown);
  };
  if (settings.parallel) {
    tbb::parallel_for(std::size_t{0}, count, runAngle);
  } else {
    for (std::size_t i = 0; i < count; ++i) runAngle(i);
  }
  return scan;
}

// A run whose range counts, at its angle.
struct Tried {
  float angle = 0;
  FlownCase flown;
};

// The scan's runs that count, in ascending angle.
std::vector<Tried> countedRuns(const std::vector<float>& angles, Scan& scan) {
  std::vector<Tried> tried;
  for (std::size_t i = 0; i < angles.size(); ++i)
    if (scan.counted[i]) tried.push_back({angles[i], std::move(*scan.counted[i])});
  return tried;
}

// The range over angle is a staircase, not a smooth hill: the stop rule's
// last step and the range wind's drift over it add a sawtooth of up to a
// step's drift, with teeth a fraction of a degree wide. So the search looks
// again around the best few angles tried, at a fine spacing over a few
// degrees, before the bracketed search settles on the best tooth.
constexpr std::size_t candidateCount = 3;
constexpr double closeLookSpacing = 0.1;  // degrees
constexpr int closeLookHalfWidth = 15;    // spacings on each side of a candidate

// The angles of the N greatest ranges in TRIED, greatest first (the first met on ties).
std::vector<float> bestAngles(const std::vector<Tried>& tried, std::size_t n) {
  std::vector<std::size_t> order(tried.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return tried[a].flown.range > tried[b].flown.range;
  });
  std::vector<float> out;
  for (std::size_t i = 0; i < std::min(n, order.size()); ++i) out.push_back(tried[order[i]].angle);
  return out;
}

// The angles at closeLookSpacing around each candidate, inside ANGLES and
// not tried yet, ascending.
std::vector<float> closeLookAngles(const std::vector<float>& candidates, const AngleRange& angles,
                                   const std::vector<Tried>& tried) {
  std::vector<float> out;
  for (float centre : candidates)
    for (int k = -closeLookHalfWidth; k <= closeLookHalfWidth; ++k) {
      const float angle = static_cast<float>(centre + k * closeLookSpacing);
      if (angle >= angles.from && angle <= angles.to) out.push_back(angle);
    }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  std::erase_if(out, [&](float angle) {
    return std::any_of(tried.begin(), tried.end(), [&](const Tried& t) { return t.angle == angle; });
  });
  return out;
}

// Runs ANGLES (in parallel when asked) and adds the ones that count to TRIED, in order.
void tryAngles(const EntryValues& entries, const std::vector<float>& angles,
               const MaxRangeSettings& settings, std::vector<Tried>& tried) {
  std::vector<std::optional<FlownCase>> outcomes(angles.size());
  const CaseFlight flight = caseFlightOf(settings);
  auto one = [&](std::size_t i) {
    EntryValues at = entries;
    at[angleEntry] = angles[i];
    FlownCase flown = flight.fly(at, nullptr, settings.cancel);
    if (flown.counts) outcomes[i] = std::move(flown);
  };
  if (settings.parallel) {
    tbb::parallel_for(std::size_t{0}, angles.size(), one);
  } else {
    for (std::size_t i = 0; i < angles.size(); ++i) one(i);
  }
  for (std::size_t i = 0; i < angles.size(); ++i)
    if (outcomes[i]) tried.push_back({angles[i], std::move(*outcomes[i])});
}

// The best run met so far: only a strictly greater range replaces it, so the
// result is never worse than any run made and, on ties, the first one met.
struct BestRun {
  float angle = 0;
  FlownCase flown;

  void offer(float at, FlownCase&& run) {
    if (run.range > flown.range) {
      angle = at;
      flown = std::move(run);
    }
  }
};

// Binary digits of the angle Boost's Brent search is asked for, so that its
// bracket at the end is about TOLERANCE degrees wide near ANGLE: at most
// half a double's, as the search allows.
int angleBits(double tolerance, double angle) {
  const double share = tolerance / std::max(1.0, std::fabs(angle));
  return std::clamp(static_cast<int>(std::ceil(1 - std::log2(share))), 4, std::numeric_limits<double>::digits / 2);
}

// Brent's search for the greatest range between angles LO and HI; every run
// it makes is offered to BEST. Returns the runs made. The calculator's range
// is a staircase, searched by the house's Brent, which keeps the best point
// it ran; the accurate flight's is smooth, searched by Boost.Math's.
long refineBetween(const EntryValues& entries, const MaxRangeSettings& settings, float lo,
                   float hi, BestRun& best) {
  long runs = 0;
  const CaseFlight flight = caseFlightOf(settings);
  auto rangeAt = [&](double x) {
    EntryValues at = entries;
    const float angle = static_cast<float>(x);
    at[angleEntry] = angle;
    FlownCase flown = flight.fly(at, nullptr, settings.cancel);
    ++runs;
    if (!flown.counts) return std::nan("");
    const double range = flown.range;
    best.offer(angle, std::move(flown));
    return range;
  };
  if (flight.flight() == Flight::calculator) {
    maximizeInBracket(rangeAt, lo, hi, settings.tolerance, singleResolution);
    return runs;
  }
  auto shortfall = [&](double x) {
    const double range = rangeAt(x);
    return std::isnan(range) ? std::numeric_limits<double>::infinity() : -range;
  };
  std::uintmax_t iterations = 200;
  boost::math::tools::brent_find_minima(shortfall, static_cast<double>(lo), static_cast<double>(hi),
                                        angleBits(settings.tolerance, std::max(std::fabs(lo), std::fabs(hi))),
                                        iterations);
  return runs;
}

// How far on each side of a candidate the bracketed search looks: the close
// look's spacing on the calculator's staircase, the scan's on the accurate
// flight's smooth curve.
double refinementHalfWidth(const MaxRangeSettings& settings) {
  return settings.flight == Flight::calculator ? closeLookSpacing : 1.0;
}

// The best of TRIED, then the bracketed search on each side of each of the
// best few, inside ANGLES.
BestRun refineBest(const EntryValues& entries, const MaxRangeSettings& settings,
                   std::vector<Tried>& tried, long& runs) {
  const std::vector<float> candidates = bestAngles(tried, candidateCount);
  BestRun best{tried.front().angle, std::move(tried.front().flown)};
  for (std::size_t i = 1; i < tried.size(); ++i) best.offer(tried[i].angle, std::move(tried[i].flown));
  const AngleRange& angles = settings.angles;
  const double halfWidth = refinementHalfWidth(settings);
  for (float centre : candidates) {
    const float lo = std::max(angles.from, static_cast<float>(centre - halfWidth));
    const float hi = std::min(angles.to, static_cast<float>(centre + halfWidth));
    if (lo < hi) runs += refineBetween(entries, settings, lo, hi, best);
  }
  return best;
}

}  // namespace

MaxRangeResult findMaxRange(const EntryValues& entries, const MaxRangeSettings& settings) {
  MaxRangeResult result;
  result.flight = settings.flight;
  const std::vector<float> angles = scanAngles(settings.angles);
  if (angles.empty()) return result;

  Scan scan = scanCurve(entries, angles, settings);
  result.curve = std::move(scan.curve);
  result.runs = static_cast<long>(angles.size());
  if (settings.envelope) {
    std::vector<bool> counts;
    for (const CurvePoint& point : result.curve) counts.push_back(rangeCounts(point));
    result.runs += fillEnvelope(entries, angles, counts, settings);
  }
  std::vector<Tried> tried = countedRuns(angles, scan);
  if (tried.empty()) return result;

  if (settings.flight == Flight::calculator) {
    const std::vector<float> closer =
        closeLookAngles(bestAngles(tried, candidateCount), settings.angles, tried);
    tryAngles(entries, closer, settings, tried);
    result.runs += static_cast<long>(closer.size());
  }
  BestRun best = refineBest(entries, settings, tried, result.runs);

  result.status = MaxRangeStatus::found;
  result.bestAngle = best.angle;
  result.maxRange = best.flown.range;
  result.best = std::move(best.flown);
  return result;
}

}  // namespace fragtraj

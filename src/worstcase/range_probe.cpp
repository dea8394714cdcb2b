// The roots of a solve on either flight's range.
#include "worstcase/range_probe.h"

#include <cstdint>

#include <boost/math/tools/toms748_solve.hpp>

namespace fragtraj {

namespace {

// The range over a value is a staircase: smooth while the run's step count
// stays the same, jumping where it changes (the stop rule's last step and
// the range wind's drift over it). A root search can end at a jump over the
// target while a neighbouring tooth crosses it within the tolerance. So the
// teeth beside the jump at JUMP are probed at a quarter of a tooth's width
// (estimated from the step counts at the bracket's ends LO and HI), and each
// pair of neighbouring probes on one tooth and on both sides of the target
// is searched again. Returns the point nearest the target met.
constexpr int teethProbesPerSide = 8;  // two teeth on each side of the jump

SearchPoint rootOnNearbyTeeth(SolveProbe& probe, float lo, float hi, float jump,
                              const SolveSettings& settings) {
  const double target = settings.target;
  const auto [from, to] = std::minmax(lo, hi);
  const long stepSpan = std::labs(probe.outcome(hi).run.steps - probe.outcome(lo).run.steps);
  const double spacing = (static_cast<double>(to) - from) / static_cast<double>(std::max(1L, stepSpan)) / 4;
  std::vector<float> values{from, jump, to};
  for (int k = -teethProbesPerSide; k <= teethProbesPerSide; ++k) {
    const float value = static_cast<float>(jump + k * spacing);
    if (k != 0 && value > from && value < to) values.push_back(value);
  }
  probe.runAll(values, settings.parallel);
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  SearchPoint best{jump, probe.range(jump) - target};
  auto nearer = [&](const SearchPoint& p) {
    if (std::fabs(p.value) < std::fabs(best.value)) best = p;
  };
  for (float value : values) nearer({value, probe.range(value) - target});
  auto error = [&](double x) { return probe.range(static_cast<float>(x)) - target; };
  for (std::size_t i = 0; i + 1 < values.size() && std::fabs(best.value) > settings.tolerance; ++i) {
    const float a = values[i], b = values[i + 1];
    const double fa = probe.range(a) - target, fb = probe.range(b) - target;
    if (!(fa * fb < 0) || probe.outcome(a).run.steps != probe.outcome(b).run.steps) continue;
    nearer(findRootInBracket(error, a, fa, b, fb, settings.tolerance, 0, singleResolution));
  }
  return best;
}

}  // namespace

SearchPoint calculatorRoot(SolveProbe& probe, const SolveSample& a, const SolveSample& b, const SolveSettings& settings) {
  const double target = settings.target;
  auto error = [&](double x) { return probe.range(static_cast<float>(x)) - target; };
  SearchPoint found = findRootInBracket(error, a.value, a.range - target, b.value,
                                        b.range - target, settings.tolerance, 0, singleResolution);
  if (std::fabs(found.value) > settings.tolerance && !std::isnan(found.value)) {
    const SearchPoint tooth = rootOnNearbyTeeth(probe, a.value, b.value, static_cast<float>(found.x), settings);
    if (std::fabs(tooth.value) < std::fabs(found.value)) found = tooth;
  }
  return found;
}

SearchPoint accurateRoot(SolveProbe& probe, const SolveSample& a, const SolveSample& b, const SolveSettings& settings) {
  const double target = settings.target;
  SearchPoint best = std::fabs(a.range - target) <= std::fabs(b.range - target)
                         ? SearchPoint{a.value, a.range - target}
                         : SearchPoint{b.value, b.range - target};
  struct Uncounted {};
  auto error = [&](double x) {
    const double e = probe.range(static_cast<float>(x)) - target;
    if (std::isnan(e)) throw Uncounted{};
    if (std::fabs(e) < std::fabs(best.value)) best = {x, e};
    return e;
  };
  const auto [lo, hi] = std::minmax(a, b, [](const SolveSample& p, const SolveSample& q) { return p.value < q.value; });
  // Done once a point meets the tolerance, or the bracket is a single's step wide.
  auto done = [&](double x0, double x1) {
    return std::fabs(best.value) <= settings.tolerance ||
           std::fabs(x1 - x0) <= 2 * singleResolution * std::max(std::fabs(x0), std::fabs(x1));
  };
  // Neighbours on one side of the target (the range going back within the
  // allowance of a change one way) bracket no root: the nearer end stands.
  if (!((lo.range - target) * (hi.range - target) < 0)) return best;
  std::uintmax_t iterations = 100;
  try {
    boost::math::tools::toms748_solve(error, static_cast<double>(lo.value), static_cast<double>(hi.value),
                                      lo.range - target, hi.range - target, done, iterations);
  } catch (const Uncounted&) {
    return {best.x, std::nan("")};
  }
  return best;
}

}  // namespace fragtraj

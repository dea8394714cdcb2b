// Solving for a range: brackets, the monotonic check and the root.
#include "worstcase/range_solve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "model/entry_warnings.h"
#include "worstcase/bounded_search.h"
#include "worstcase/range_probe.h"

namespace fragtraj {

namespace {

constexpr int maxExpansions = 60;   // factors of 2: far past any physical value
constexpr int bracketSamples = 9;   // the ends and seven between, for the monotonic check
constexpr double reportStep = 0.01;  // the report gives the range to 0.01 m

// How far the range may go back against its direction and still count as
// changing one way: the report's rounding, or the tolerance when coarser.
double monotonicAllowance(const SolveSettings& settings) {
  return std::max(settings.tolerance, reportStep);
}

Solution solvedAt(SolveProbe& probe, float value) {
  Solution s;
  s.status = SolveStatus::solved;
  s.value = value;
  s.flown = probe.outcome(value);
  s.range = s.flown.range;
  return s;
}

Solution outOfReach(const SolveSample& limit, std::string note) {
  Solution s;
  s.limitNote = std::move(note);
  s.status = SolveStatus::outOfReach;
  s.limitValue = limit.value;
  s.limitRange = limit.range;
  return s;
}

Solution withStatus(SolveStatus status, float value = std::nanf("")) {
  Solution s;
  s.status = status;
  s.value = value;
  return s;
}

// True when the ranges, in the samples' order, never go against DIRECTION
// (+1 rising, -1 falling) by more than ALLOWANCE: the report's rounding and
// the jitter of single-precision integration are not a change of direction.
bool changesOneWay(const std::vector<SolveSample>& samples, int direction, double allowance) {
  double extreme = samples.front().range;
  for (const SolveSample& s : samples) {
    if (direction * (s.range - extreme) < -allowance) return false;
    extreme = direction > 0 ? std::max(extreme, s.range) : std::min(extreme, s.range);
  }
  return true;
}

// The value between samples that change one way (DIRECTION) whose range is TARGET.
Solution rootAmong(SolveProbe& probe, const std::vector<SolveSample>& samples, int direction,
                   const SolveSettings& settings) {
  const double target = settings.target;
  const double tolerance = settings.tolerance;
  // A sample that already meets the target.
  const SolveSample* nearest = &samples.front();
  for (const SolveSample& s : samples)
    if (std::fabs(s.range - target) < std::fabs(nearest->range - target)) nearest = &s;
  if (std::fabs(nearest->range - target) <= tolerance) return solvedAt(probe, nearest->value);
  const auto [low, high] = std::minmax_element(
      samples.begin(), samples.end(), [](const SolveSample& a, const SolveSample& b) { return a.range < b.range; });
  const char* const inBracket = "the nearest range the values searched give";
  if (target < low->range) return outOfReach(*low, inBracket);
  if (target > high->range) return outOfReach(*high, inBracket);
  // The first pair of neighbours the target lies between.
  std::size_t i = 0;
  while (i + 2 < samples.size() &&
         direction * (samples[i + 1].range - target) < 0)
    ++i;
  const SolveSample a = samples[i], b = samples[i + 1];
  const SearchPoint found = probe.flight() == Flight::calculator ? calculatorRoot(probe, a, b, settings)
                                                                 : accurateRoot(probe, a, b, settings);
  const float value = static_cast<float>(found.x);
  if (std::fabs(found.value) <= tolerance + probe.resolution()) return solvedAt(probe, value);
  Solution s = std::isnan(found.value) ? withStatus(SolveStatus::noLanding, value)
                                       : withStatus(SolveStatus::unresolved, value);
  s.flown = probe.outcome(value);
  s.range = s.flown.range;
  return s;
}

// The whole search over [LO, HI]: samples, their direction, the check, the root.
Solution solveInBracket(SolveProbe& probe, float lo, float hi, const SolveSettings& settings) {
  std::vector<float> values;
  for (int i = 0; i < bracketSamples; ++i) {
    const double share = static_cast<double>(i) / (bracketSamples - 1);
    values.push_back(i == 0 ? lo
                     : i == bracketSamples - 1
                         ? hi
                         : static_cast<float>(lo + (static_cast<double>(hi) - lo) * share));
  }
  probe.runAll(values, settings.parallel);
  std::vector<SolveSample> samples;
  for (float value : values) {
    const double range = probe.range(value);
    if (std::isnan(range)) return withStatus(SolveStatus::noLanding, value);
    samples.push_back({value, range});
  }
  const double rise = samples.back().range - samples.front().range;
  const int direction = rise > 0 ? 1 : -1;
  const double allowance = monotonicAllowance(settings);
  if (rise == 0 || !changesOneWay(samples, direction, allowance))
    return withStatus(SolveStatus::notMonotonic);
  return rootAmong(probe, samples, direction, settings);
}

// Where a growing or shrinking value stops: past the values a real case
// holds (or the case's own value, when that is already past them) a range
// found would answer nothing a user asked.
struct GrowthBounds {
  float least = 0;
  float greatest = std::numeric_limits<float>::infinity();
  std::string unit;
  bool plausible = false;  // the bounds are a real case's; else only the form coefficient's 0
};

GrowthBounds growthBounds(std::string_view entry, float start) {
  GrowthBounds bounds;
  if (const auto plausible = plausibleRange(entry)) {
    bounds.least = std::min(std::max(plausible->least, 0.0f), start);
    bounds.greatest = std::max(plausible->greatest, start);
    bounds.unit = plausible->unit;
    bounds.plausible = true;
  }
  return bounds;
}

std::string valueText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

// The case's own value, grown or shrunk by factors of 2 (the form coefficient
// down to 0 at once) until the range passes the target; then the bracket
// search. An out_of_reach answer says why the growth stopped.
Solution solveByExpanding(SolveProbe& probe, float start, int direction, bool downToZero,
                          const SolveSettings& settings) {
  const double target = settings.target;
  const double r0 = probe.range(start);
  if (std::isnan(r0)) return withStatus(SolveStatus::noLanding, start);
  if (std::fabs(r0 - target) <= settings.tolerance) return solvedAt(probe, start);
  SolveSample nearest{start, r0};
  const bool larger = (r0 < target) == (direction > 0);
  // Each step must move the range towards the target; a turn (a step too
  // coarse for a slow fragment, say) leaves no single answer.
  const int towards = larger ? direction : -direction;
  const double allowance = monotonicAllowance(settings);
  const std::string name(probe.entryName());
  const GrowthBounds bounds = growthBounds(name, start);
  const float bound = larger ? bounds.greatest : bounds.least;
  double previousRange = r0;
  float previous = start;
  const std::string vacuum = "even in a vacuum (form coefficient 0) the range is short of the target";
  std::string note = "stopped after " + std::to_string(maxExpansions) + " factors of 2";
  for (int k = 0; k < maxExpansions; ++k) {
    if (previous == bound) {
      note = !bounds.plausible ? vacuum
                               : "no " + name + (larger ? " up to " : " down to ") + valueText(bound) + bounds.unit +
                                     " (the " + (larger ? "most" : "least") + " a real case holds) reaches the target";
      break;
    }
    float next;
    if (larger) next = previous == 0 ? 1.0f : previous * 2;
    else if (downToZero) next = 0;
    else next = previous / 2;
    next = larger ? std::min(next, bound) : std::max(next, bound);
    if (!std::isfinite(next) || next == previous) break;
    const double r = probe.range(next);
    if (std::isnan(r) && next == 0) {
      downToZero = false;  // vacuum refused by the check: come down by halves instead
      continue;
    }
    if (std::isnan(r)) {  // no farther: the reachable limit is the nearest so far
      note = "the run at " + name + " " + valueText(next) + bounds.unit +
             " does not count (it lands within 10 m, or its check refuses it)";
      break;
    }
    if (towards * (r - previousRange) < -allowance) return withStatus(SolveStatus::notMonotonic, next);
    previousRange = r;
    if (std::fabs(r - target) < std::fabs(nearest.range - target)) nearest = {next, r};
    if ((r - target) * (r0 - target) <= 0)
      return larger ? solveInBracket(probe, previous, next, settings)
                    : solveInBracket(probe, next, previous, settings);
    if (!larger && downToZero) {
      note = vacuum;
      break;
    }
    previous = next;
  }
  return outOfReach(nearest, note);
}

// Between an angle whose run does not count and one whose run does, the
// angle nearest the first whose run still counts, by halving: the end of
// what one side reaches (a throw so flat it comes down within 10 m, a throw
// so steep the method breaks down), which a coarse scan would miss by up to
// its spacing.
SolveSample countingEdge(SolveProbe& probe, float failing, SolveSample counting) {
  constexpr int halvings = 30;  // a degree down to the single's resolution
  for (int k = 0; k < halvings; ++k) {
    const float middle = failing + (counting.value - failing) / 2;
    if (middle == failing || middle == counting.value) break;
    const double range = probe.range(middle);
    if (std::isnan(range)) failing = middle;
    else counting = {middle, range};
  }
  return counting;
}

// The low and high paths on each side of the maximum range.
std::vector<Solution> solveForAngle(SolveProbe& probe, const EntryValues& entries,
                                    const SolveSettings& settings, long& runs) {
  MaxRangeSettings search;
  search.angles = settings.bracket ? AngleRange{settings.bracket->first, settings.bracket->second}
                                   : settings.angles;
  search.tolerance = settings.angleTolerance;
  search.policy = settings.policy;
  search.flight = settings.flight;
  search.accurate = settings.accurate;
  search.drag = settings.drag;
  search.parallel = settings.parallel;
  search.cancel = settings.cancel;
  const MaxRangeResult best = findMaxRange(entries, search);
  runs += best.runs;
  if (best.status != MaxRangeStatus::found)
    return {withStatus(SolveStatus::noLanding), withStatus(SolveStatus::noLanding)};
  const SolveSample top{best.bestAngle, best.maxRange};
  const char* const greatest = "the greatest range at any angle";
  if (settings.target > top.range + settings.tolerance) return {outOfReach(top, greatest), outOfReach(top, greatest)};
  if (std::fabs(top.range - settings.target) <= settings.tolerance) {
    Solution at;
    at.status = SolveStatus::solved;
    at.value = best.bestAngle;
    at.range = best.maxRange;
    at.flown = best.best;
    return {at, at};
  }
  // Each side of the maximum: the scanned angles beyond the last run that
  // did not count, joined to the maximum itself and reaching out to where
  // the runs stop counting.
  std::vector<SolveSample> low, high;
  std::optional<float> lowFailing, highFailing;
  for (const CurvePoint& p : best.curve) {
    const double range = rangeCounts(p) ? p.range : std::nan("");
    if (p.angle < top.value) {
      if (std::isnan(range)) {
        low.clear();
        lowFailing = p.angle;
      } else {
        low.push_back({p.angle, range});
      }
    } else if (p.angle > top.value) {
      if (std::isnan(range)) {
        highFailing = p.angle;
        break;
      }
      high.push_back({p.angle, range});
    }
  }
  low.push_back(top);
  high.insert(high.begin(), top);
  if (lowFailing) low.insert(low.begin(), countingEdge(probe, *lowFailing, low.front()));
  if (highFailing) high.push_back(countingEdge(probe, *highFailing, high.back()));
  const double allowance = monotonicAllowance(settings);
  auto side = [&](const std::vector<SolveSample>& samples, int direction) {
    if (samples.size() < 2) return outOfReach(top, greatest);
    if (!changesOneWay(samples, direction, allowance)) return withStatus(SolveStatus::notMonotonic);
    return rootAmong(probe, samples, direction, settings);
  };
  return {side(low, 1), side(high, -1)};
}

}  // namespace

std::optional<SolveFor> parseSolveFor(std::string_view name) {
  if (name == "speed") return SolveFor::speed;
  if (name == "angle") return SolveFor::angle;
  if (name == "form_coefficient") return SolveFor::formCoefficient;
  if (name == "mass") return SolveFor::mass;
  return std::nullopt;
}

std::string_view entryNameOf(SolveFor unknown) {
  switch (unknown) {
    case SolveFor::speed: return "speed";
    case SolveFor::angle: return "angle";
    case SolveFor::formCoefficient: return "form_coefficient";
    case SolveFor::mass: return "mass";
  }
  return "";
}

std::string_view statusName(SolveStatus status) {
  switch (status) {
    case SolveStatus::solved: return "solved";
    case SolveStatus::outOfReach: return "out_of_reach";
    case SolveStatus::notMonotonic: return "not_monotonic";
    case SolveStatus::unresolved: return "unresolved";
    case SolveStatus::noLanding: return "no_landing";
  }
  return "";
}

SolveResult solveForRange(const EntryValues& entries, const SolveSettings& settings) {
  const std::size_t entry = *entryIndex(entryNameOf(settings.unknown));
  SolveProbe probe(entries, entry, caseFlightOf(settings), settings.cancel);
  SolveResult result;
  if (settings.unknown == SolveFor::angle) {
    long searchRuns = 0;
    result.solutions = solveForAngle(probe, entries, settings, searchRuns);
    result.runs = searchRuns + probe.runs;
    return result;
  }
  if (settings.bracket) {
    const auto [lo, hi] = std::minmax(settings.bracket->first, settings.bracket->second);
    result.solutions = {solveInBracket(probe, lo, hi, settings)};
  } else {
    // The range grows with speed and mass and falls with the form coefficient.
    const bool form = settings.unknown == SolveFor::formCoefficient;
    const float own = entries[entry];
    const bool usable = std::isfinite(own) && (form ? own >= 0 : own > 0);
    const float start = usable ? own : 1.0f;
    result.solutions = {solveByExpanding(probe, start, form ? -1 : 1, form, settings)};
  }
  result.runs = probe.runs;
  return result;
}

}  // namespace fragtraj

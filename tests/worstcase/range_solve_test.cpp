// Solving for the entry that gives a range: recovering a forward run's
// entry, both angles, and the targets no value can reach.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <tbb/parallel_for.h>

#include "worstcase/generated_cases.h"
#include "worstcase/range_solve.h"

namespace fragtraj {
namespace {

constexpr double g = 9.80665;

// 10 g of steel at 800 m/s from the standard site, step 1 m.
constexpr EntryValues steel{0, 0, 45, 800, 15, 21, 760, 0.5f, 1, 0.01f, 7800, 0, 0, 1};

float rangeWith(EntryValues entries, std::string_view name, float value) {
  entries[*entryIndex(name)] = value;
  return runCase(entries).values.range;
}

// The forward run's range is the target; the search starts elsewhere (the
// case's value changed, so the bracket has to be grown or shrunk) and must
// come back to a value that gives the target within the tolerance, close to
// the forward value by the range's slope there.
TEST(SolveForRange, RecoversTheEntryOfAForwardRun) {
  struct Case {
    SolveFor unknown;
    float truth;  // the forward run's value
    float start;  // the case's value the search starts from
  };
  const Case cases[] = {
      {SolveFor::speed, 800, 500},           {SolveFor::speed, 800, 3000},
      {SolveFor::formCoefficient, 1, 2},     {SolveFor::formCoefficient, 1, 0.25f},
      {SolveFor::formCoefficient, 1, 0},     {SolveFor::mass, 0.01f, 0.001f},
      {SolveFor::mass, 0.01f, 1},
  };
  for (const Case& c : cases) {
    const std::string_view name = entryNameOf(c.unknown);
    SCOPED_TRACE(std::string(name) + " from " + std::to_string(c.start));
    const float target = rangeWith(steel, name, c.truth);
    EntryValues start = steel;
    start[*entryIndex(name)] = c.start;
    SolveSettings settings;
    settings.unknown = c.unknown;
    settings.target = target;
    const SolveResult r = solveForRange(start, settings);
    ASSERT_EQ(r.solutions.size(), 1u);
    const Solution& s = r.solutions[0];
    ASSERT_EQ(s.status, SolveStatus::solved);
    EXPECT_NEAR(s.range, target, settings.tolerance);
    EXPECT_EQ(rangeWith(steel, name, s.value), s.range);  // the entry point's own run
    EXPECT_EQ(s.flown.run.values.range, s.range);
    const float wider = c.truth * 1.01f, narrower = c.truth * 0.99f;
    const double slope = (rangeWith(steel, name, wider) - rangeWith(steel, name, narrower)) /
                         (static_cast<double>(wider) - narrower);
    EXPECT_NEAR(s.value, c.truth, 2 * (settings.tolerance + 0.005) / std::fabs(slope));
    EXPECT_GT(r.runs, 2);
    EXPECT_LT(r.runs, 60);
  }
}

// With a range wind the range over speed or form coefficient is a staircase:
// smooth while the step count stays, jumping by the wind's drift over a step
// where it changes; a root search can end at a jump over the target. Over
// generated cases with winds (and the one where 289.76 m/s gives 187.47 m
// and the search once ended at a jump), the forward run's range is solved
// from another start, to within the tolerance and one step, by a run checked
// ok.
TEST(SolveForRange, RecoversSpeedAndFormCoefficientOnStaircases) {
  struct Case {
    EntryValues entries;
    SolveFor unknown;
    float truth;
  };
  std::vector<Case> cases{{{33.7f, 0, 76, 362.2f, 10, 6.7f, 665.8f, 0.53f, 2.22f, 0.00943f, 7860,
                            3.9f, 16.5f, 0.1f},
                           SolveFor::speed, 289.76f}};
  // Thrown at 5 to 40 degrees, where the range grows with speed and falls with
  // the form coefficient (higher, a head wind can turn it).
  for (EntryValues e : generatedCases(24, 7)) {
    e[*entryIndex("angle")] = 5 + 35 * (static_cast<float>(cases.size() % 8) / 7);
    cases.push_back({e, SolveFor::speed, e[*entryIndex("speed")]});
    cases.push_back({e, SolveFor::formCoefficient, e[*entryIndex("form_coefficient")]});
  }
  std::vector<std::string> failures(cases.size());
  std::vector<int> forwardRefused(cases.size());
  tbb::parallel_for(std::size_t{0}, cases.size(), [&](std::size_t i) {
    const Case& c = cases[i];
    const std::size_t entry = *entryIndex(entryNameOf(c.unknown));
    EntryValues forward = c.entries;
    forward[entry] = c.truth;
    const RunOutcome run = runCase(forward);
    // No target where the forward run is refused, or its step does not
    // resolve it (a light fragment at step 1, say): its range may then go
    // up and down with the value.
    EntryValues halfStep = forward;
    halfStep[entryCount - 1] /= 2;
    const float finer = runCase(halfStep).values.range;
    if (!rangeCounts(forward, run) || !(std::fabs(run.values.range - finer) <= 0.01f * finer)) {
      forwardRefused[i] = 1;
      return;
    }
    EntryValues start = forward;
    start[entry] = c.truth * 1.37f;
    SolveSettings settings;
    settings.unknown = c.unknown;
    settings.target = run.values.range;
    settings.parallel = false;
    const Solution s = solveForRange(start, settings).solutions.at(0);
    EntryValues solved = forward;
    solved[entry] = s.value;
    const double allowed = settings.tolerance + forward[*entryIndex("step")];
    if (s.status != SolveStatus::solved)
      failures[i] = std::string(statusName(s.status)) + " for " + std::to_string(settings.target);
    else if (std::fabs(s.range - settings.target) > allowed || !rangeCounts(solved, s.flown.run))
      failures[i] = "solved at " + std::to_string(s.value) + " with " + std::to_string(s.range);
  });
  int refused = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(failures[i], "") << "case " << i;
    refused += forwardRefused[i];
  }
  EXPECT_EQ(forwardRefused[0], 0);
  EXPECT_LT(refused, static_cast<int>(cases.size()) / 4);  // most cases are solved, not skipped
}

TEST(SolveForRange, AngleGivesTheLowAndTheHighPath) {
  for (const float truth : {10.0f, 60.0f}) {
    SCOPED_TRACE(truth);
    const float target = rangeWith(steel, "angle", truth);
    SolveSettings settings;
    settings.unknown = SolveFor::angle;
    settings.target = target;
    const SolveResult r = solveForRange(steel, settings);
    ASSERT_EQ(r.solutions.size(), 2u);
    const Solution& low = r.solutions[0];
    const Solution& high = r.solutions[1];
    ASSERT_EQ(low.status, SolveStatus::solved);
    ASSERT_EQ(high.status, SolveStatus::solved);
    EXPECT_NEAR(low.range, target, settings.tolerance);
    EXPECT_NEAR(high.range, target, settings.tolerance);
    EXPECT_LT(low.value, 23.0f);  // the maximum range's angle lies between them
    EXPECT_GT(high.value, 24.0f);
    const Solution& own = truth < 23 ? low : high;
    EXPECT_NEAR(own.value, truth, 0.01);
  }
}

TEST(SolveForRange, VacuumAnglesMatchTheClosedForm) {
  // From the ground: R = v²·sin(2θ)/g, so θ and 90° - θ give the same range.
  const EntryValues vacuum{0, 0, 45, 100, 15, 21, 760, 0.5f, 0, 0.01f, 7800, 0, 0, 1};
  const double target = 100.0 * 100.0 / g * std::sin(2 * 30 * M_PI / 180);  // 883.1 m
  SolveSettings settings;
  settings.unknown = SolveFor::angle;
  settings.target = target;
  const SolveResult r = solveForRange(vacuum, settings);
  ASSERT_EQ(r.solutions.size(), 2u);
  ASSERT_EQ(r.solutions[0].status, SolveStatus::solved);
  ASSERT_EQ(r.solutions[1].status, SolveStatus::solved);
  // dR/dθ = 2·v²·cos(2θ)/g = 1019.7 m per radian at 30°: 0.015 m is 0.00084°.
  EXPECT_NEAR(r.solutions[0].value, 30, 0.001);
  EXPECT_NEAR(r.solutions[1].value, 60, 0.001);
}

// Each out-of-reach answer names its limit and says why the search went no
// farther: a speed doubled without end once answered 107374182400 m/s.
TEST(SolveForRange, TargetsOutOfReachNameTheLimitAndWhy) {
  const EntryValues vacuum{0, 0, 45, 100, 15, 21, 760, 0.5f, 0, 0.01f, 7800, 0, 0, 1};
  using Bracket = std::optional<std::pair<float, float>>;
  struct Case {
    const char* what;
    EntryValues entries;
    SolveFor unknown;
    double target;
    Bracket bracket;
    std::size_t path;    // the solution looked at: 0, or 1 for the high path
    float limitValue;    // NaN: not checked
    float limitRange;    // within 0.01 m
    const char* note;
  };
  const float any = NAN;
  const char* const greatest = "the greatest range at any angle";
  const char* const searched = "the nearest range the values searched give";
  const Case cases[] = {
      {"beyond the maximum range", steel, SolveFor::angle, 800, {}, 0, any, 717.63f, greatest},
      {"the high path as well", steel, SolveFor::angle, 800, {}, 1, any, 717.63f, greatest},
      {"beyond vacuum by the form", vacuum, SolveFor::formCoefficient, 1100, {}, 0, 0, 1019.72f,
       "even in a vacuum (form coefficient 0) the range is short of the target"},
      {"beyond vacuum by the mass", vacuum, SolveFor::mass, 1100, {}, 0, any, 1019.72f,
       "no mass up to 1000 kg (the most a real case holds) reaches the target"},
      {"beyond any real speed", steel, SolveFor::speed, 5000, {}, 0, 5000, rangeWith(steel, "speed", 5000),
       "no speed up to 5000 m/s (the most a real case holds) reaches the target"},
      {"beyond the bracket", steel, SolveFor::speed, 700, Bracket{{700, 900}}, 0, 900,
       rangeWith(steel, "speed", 900), searched},
      {"short of the bracket", steel, SolveFor::speed, 100, Bracket{{700, 900}}, 0, 700,
       rangeWith(steel, "speed", 700), searched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SolveSettings settings;
    settings.unknown = c.unknown;
    settings.target = c.target;
    settings.bracket = c.bracket;
    const SolveResult r = solveForRange(c.entries, settings);
    ASSERT_GT(r.solutions.size(), c.path);
    const Solution& s = r.solutions[c.path];
    EXPECT_EQ(s.status, SolveStatus::outOfReach);
    EXPECT_TRUE(std::isnan(s.value));  // no made-up value
    EXPECT_NEAR(s.limitRange, c.limitRange, 0.011);
    if (!std::isnan(c.limitValue)) {
      EXPECT_EQ(s.limitValue, c.limitValue);
    }
    EXPECT_EQ(s.limitNote, c.note);
  }
}

// The low path reaches down to the flattest throw whose run counts: flatter
// ones come down within 10 m, stop on their way up still within 0.005 m of
// the ground, or meet that level so flat that the landing is not placed. A target short of it is out of reach, and the limit is that
// edge, not the nearest scanned angle a degree away.
TEST(SolveForRange, TheLowPathReachesDownToTheFlattestThrowThatCounts) {
  SolveSettings settings;
  settings.unknown = SolveFor::angle;
  settings.target = 3;
  const Solution low = solveForRange(steel, settings).solutions.at(0);
  ASSERT_EQ(low.status, SolveStatus::outOfReach);
  EntryValues edge = steel;
  edge[2] = low.limitValue;
  const RunOutcome at = runCase(edge);
  EXPECT_EQ(at.check.status, CheckStatus::ok);
  EXPECT_EQ(static_cast<float>(at.values.range), low.limitRange);
  EXPECT_LT(low.limitValue, 0.2f);
  edge[2] = std::nextafter(low.limitValue, 0.0f);
  edge[2] = std::nextafter(edge[2], 0.0f);
  EXPECT_NE(runCase(edge).check.status, CheckStatus::ok) << "just below the edge";
  settings.target = 150;  // just above it, between the edge and the first degree
  const Solution solved = solveForRange(steel, settings).solutions.at(0);
  EXPECT_EQ(solved.status, SolveStatus::solved);
  EXPECT_NEAR(solved.range, 150, 0.01 + 1);
}

// Steep into a head wind the range falls and rises again with the speed (a
// faster throw climbs higher and the wind carries it back longer), so no
// single speed answers.
TEST(SolveForRange, NoSingleAnswerWhereTheRangeTurns) {
  const EntryValues steep{0, 0, 86.143f, 1313.9f, 15, 21, 760, 0.5f, 1.0579f, 0.27168f, 7800, -7.5855f, 0, 1};
  struct Case {
    const char* what;
    double target;
    std::optional<std::pair<float, float>> bracket;
  };
  const Case cases[] = {
      {"a bracket over the turns", 0, std::pair{1300.0f, 3000.0f}},
      {"growing the speed into them", 100, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SolveSettings settings;
    settings.unknown = SolveFor::speed;
    settings.target = c.target;
    settings.bracket = c.bracket;
    const SolveResult r = solveForRange(steep, settings);
    ASSERT_EQ(r.solutions.size(), 1u);
    EXPECT_EQ(r.solutions[0].status, SolveStatus::notMonotonic);
  }
}

TEST(SolveFor, NamesAreTheEntryNames) {
  for (const SolveFor unknown : {SolveFor::speed, SolveFor::angle, SolveFor::formCoefficient,
                                 SolveFor::mass}) {
    EXPECT_TRUE(entryIndex(entryNameOf(unknown)).has_value());
    EXPECT_EQ(parseSolveFor(entryNameOf(unknown)), unknown);
  }
  EXPECT_FALSE(parseSolveFor("density").has_value());
  EXPECT_FALSE(parseSolveFor("Speed").has_value());
}

}  // namespace
}  // namespace fragtraj

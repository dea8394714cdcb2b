// The run's check: each rule on the runs that break it, the runs that keep
// them all, and the edge of the energy bound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/run_check.h"
#include "model_fixture.h"

namespace fragtraj {
namespace {

using testing::Entries;
using testing::entryValues;

// Checks the verdict on a run, its status and its notes, from three sides. Whole runs go from
// typed entries through runCase, which shows that real trajectories reach each expected verdict.
// Then copies of one ordinary outcome are edited and handed straight to checkRun, which places the
// edge of a rule without needing a trajectory that lands on it. The energy bound is compared with
// a formula worked out here, and the status names are compared as text. Notes are matched by
// fragments, so the wording quoted in the tables must follow the wording of the check.
struct CheckCase {
  const char* what;
  Entries entries;
  CheckStatus status;
  std::vector<std::string> notes;  // each a part of the notes
  // Comes last with a default, so a row names it only to differ. The entries with humidity 80 at
  // 30 degrees appear under both policies: going on leaves a result without drag, stopping leaves
  // no results.
  FaultPolicy policy = FaultPolicy::continueRun;
};

TEST(RunCheck, EveryRunHoldsItsCheckEachRuleOnARunThatBreaksIt) {
  // The 180.0 m/s in the strong tail wind row is the law of cosines: sqrt(200^2 + 30^2 - 2 * 200 *
  // 30 * cos 45), about 180.04. The launch at 205.7 is 14 % above it, outside the band whose edge
  // the 9 % and 11 % edits of the next test enclose.
  const CheckCase cases[] = {
      {"45 degrees at step 1", Entries{.step = 1}, CheckStatus::ok, {}},
      {"a 30 degree shot into a head wind, step 10",
       Entries{.angleDeg = 30, .speed = 600, .rangeWind = 2, .crossWind = 3, .step = 10},
       CheckStatus::ok, {}},
      {"a vacuum shot from 100 m at step 10: the speed meets the bound",
       Entries{.launchY = 100, .formCoefficient = 0, .step = 10}, CheckStatus::ok, {}},
      {"a vacuum shot in a tail wind: the launch state's own speed sets the bound",
       Entries{.speed = 200, .formCoefficient = 0, .rangeWind = 10, .step = 1}, CheckStatus::ok, {}},
      {"a vacuum shot in a strong tail wind: launched faster than the entries give",
       Entries{.speed = 200, .formCoefficient = 0, .rangeWind = 30, .step = 1}, CheckStatus::implausible,
       {"launched at 205.7 m/s through the air where the entries give 180.0 m/s"}},
      {"a throw short of 10 m goes on under the ground",
       Entries{.speed = 3, .step = 1}, CheckStatus::implausible,
       {"under the ground after step 1 with x at most 10 m"}},
      {"a flat throw from the ground, still 0.005 m up past 10 m",
       Entries{.angleDeg = 0.02f, .step = 1}, CheckStatus::implausible,
       {"landed while still climbing"}},
      {"88 degrees at step 1: the steep descent overshoots",
       Entries{.angleDeg = 88, .step = 1}, CheckStatus::implausible,
       {"terminal speed 3105 m/s above the energy bound 814 m/s"}},
      {"90 degrees from 20 m: one step, the launch has u below 0",
       Entries{.launchX = 20, .angleDeg = 90, .step = 1}, CheckStatus::implausible,
       {"range, time of flight, terminal speed, terminal angle, deflection not finite",
        "horizontal speed -1.64e-07 m/s at launch: distance no longer stands for time"}},
      {"a step of 0 never lands", Entries{.step = 0}, CheckStatus::implausible,
       {"ended without coming back to ground level", "time of flight 0 s not positive"}},
      {"a one-step landing from 20 m at 0 degrees", Entries{.launchX = 20, .angleDeg = 0}, CheckStatus::ok, {}},
      {"humidity in per cent at 30 degrees C",
       Entries{.airTempC = 30, .humidity = 80, .step = 1}, CheckStatus::implausible,
       {"a fault left the drag out: the air's virtual temperature below zero"}},
      {"a negative mass", Entries{.mass = -0.01f, .step = 1}, CheckStatus::implausible,
       {"a fault left the drag out: mass over density below zero"}},
      {"a fault answered No", Entries{.airTempC = 30, .humidity = 80, .step = 1},
       CheckStatus::implausible, {"stopped at a fault: no results"}, FaultPolicy::stopRun},
  };
  for (const CheckCase& c : cases) {
    const EntryValues entries = entryValues(c.entries);
    const RunCheck check = runCase(entries, c.policy).check;
    EXPECT_EQ(check.status, c.status) << c.what << ": " << check.notes;
    // A row without notes demands that the check writes none. A row with notes demands only that
    // each listed part occurs, so further notes do not fail it.
    EXPECT_EQ(check.notes.empty(), c.notes.empty()) << c.what << ": " << check.notes;
    for (const std::string& note : c.notes)
      EXPECT_NE(check.notes.find(note), std::string::npos) << c.what << ": " << check.notes;
    EXPECT_FALSE(check.comparison) << c.what;
  }
}

// An ordinary run with one value changed: each rule alone, at its edge.
TEST(RunCheck, EachRuleAloneAtItsEdge) {
  const EntryValues entries = entryValues(Entries{.step = 1});
  // Must break no rule itself, since every edit starts from a copy of it and the rows with a null
  // note expect ok.
  const RunOutcome ordinary = runCase(entries);
  const double bound = energyBound(entries, ordinary);
  struct Edit {
    const char* what;
    // A plain function pointer takes only lambdas that capture nothing, so the bound is handed in
    // as an argument.
    void (*edit)(RunOutcome&, double bound);
    const char* note;  // null: still ok
  };
  // With a bound near 800, floor(b + 0.5) is 800 and passes, while floor(b + 1.5) is 801 and
  // fails. The carried distance is height over slope: 0.004 / 0.0001 = 40 m is reported, 0.004 /
  // 0.005 = 0.8 m is less than the 1 m step and is not.
  const Edit edits[] = {
      {"time of flight -1443 s", [](RunOutcome& o, double) { o.final.t = -1443; },
       "time of flight -1443 s not positive"},
      {"time of flight a millionth", [](RunOutcome& o, double) { o.final.t = 1e-6f; }, nullptr},
      {"deflection not a number",
       [](RunOutcome& o, double) { o.values.deflection = std::nan(""); }, "deflection not finite"},
      {"u 0 at step 12",
       [](RunOutcome& o, double) {
         // Speed and step are set together because the note quotes both.
         o.leastHorizontalSpeed = 0;
         o.leastHorizontalSpeedStep = 12;
       },
       "horizontal speed 0 m/s at step 12"},
      {"u a millionth", [](RunOutcome& o, double) { o.leastHorizontalSpeed = 1e-6f; }, nullptr},
      {"terminal speed within the bound's rounding",
       [](RunOutcome& o, double b) { o.values.terminalSpeed = static_cast<float>(std::floor(b + 0.5)); },
       nullptr},
      {"terminal speed a whole m/s above the bound",
       [](RunOutcome& o, double b) { o.values.terminalSpeed = static_cast<float>(std::floor(b + 1.5)); },
       "above the energy bound 800 m/s"},
      {"under the ground at step 3, short of 10 m",
       [](RunOutcome& o, double) { o.firstStepUnderGround = 3; }, "under the ground after step 3"},
      {"landed still climbing", [](RunOutcome& o, double) { o.final.p = 1e-3f; },
       "landed while still climbing (slope 0.001)"},
      {"carried along a flat final slope", [](RunOutcome& o, double) { o.final.y = 0.004f; o.final.p = -1e-4f; },
       "range carried 40.00 m along the final slope -0.0001 beyond the last step"},
      {"carried less than a step", [](RunOutcome& o, double) { o.final.y = 0.004f; o.final.p = -0.005f; }, nullptr},
      {"launched 9 % faster than the entries give",
       [](RunOutcome& o, double) { o.launchAirSpeed *= 1.09; }, nullptr},
      {"launched 11 % faster than the entries give",
       [](RunOutcome& o, double) { o.launchAirSpeed *= 1.11; }, "where the entries give 800.0 m/s"},
      {"launched 11 % slower than the entries give",
       [](RunOutcome& o, double) { o.launchAirSpeed *= 0.89; }, "where the entries give 800.0 m/s"},
  };
  // The rows above rely on this: their notes quote 800 m/s, and the two floor expressions give 800
  // and 801 only while the bound stays this close.
  ASSERT_NEAR(bound, 800, 0.2) << "a launch at ground level, landing a few centimetres below it";
  for (const Edit& e : edits) {
    RunOutcome outcome = ordinary;
    e.edit(outcome, bound);
    // Calls checkRun rather than runCase, which would integrate afresh from the entries and lose
    // the edit.
    const RunCheck check = checkRun(entries, outcome);
    if (e.note == nullptr) {
      EXPECT_EQ(check.status, CheckStatus::ok) << e.what << ": " << check.notes;
    } else {
      EXPECT_EQ(check.status, CheckStatus::implausible) << e.what;
      EXPECT_NE(check.notes.find(e.note), std::string::npos) << e.what << ": " << check.notes;
      // Notes are joined with a semicolon, so its absence shows that the edit broke one rule
      // alone. A new edit has to leave the other rules intact.
      EXPECT_EQ(check.notes.find(';'), std::string::npos) << e.what << " breaks one rule: " << check.notes;
    }
  }
}

TEST(RunCheck, EnergyBoundIsTheLaunchSpeedInTheAirsFrameAndTheDrop) {
  struct Bound {
    Entries entries;
    double airSpeed;  // at launch
  };
  // The propellant row is 10 degrees above the standard 21, which raises the launch speed to 800 *
  // 1.014 = 811.2 m/s.
  const Bound bounds[] = {
      {Entries{.step = 1}, 800},
      {Entries{.launchY = 100, .step = 1}, 800},
      {Entries{.propellantTempC = 31, .step = 1}, 800 * (1 + 10 * 0.0014)},
      // A tail wind of 10 m/s at 0 degrees: 790 m/s through the air.
      {Entries{.angleDeg = 0, .rangeWind = 10, .step = 1}, 790},
  };
  for (const Bound& b : bounds) {
    const EntryValues entries = entryValues(b.entries);
    const RunOutcome outcome = runCase(entries);
    // Taken from the final state, which lies a little below ground, so the drop is slightly more
    // than the launch height.
    const double drop = b.entries.launchY - outcome.final.y;
    // The tolerance is 0.8 m/s at 800. A drop of 100 m lifts the bound to sqrt(640000 + 1961),
    // about 801.2, so leaving the drop out would still fail that row.
    EXPECT_NEAR(energyBound(entries, outcome), std::sqrt(b.airSpeed * b.airSpeed + 2 * 9.80665 * drop),
                1e-3 * b.airSpeed);
  }
}

TEST(CheckStatus, Names) {
  EXPECT_EQ(checkStatusName(CheckStatus::ok), "ok");
  EXPECT_EQ(checkStatusName(CheckStatus::implausible), "implausible");
  // No run in the tests above ends with this status; only its name is checked.
  EXPECT_EQ(checkStatusName(CheckStatus::unconverged), "unconverged");
}

}  // namespace
}  // namespace fragtraj

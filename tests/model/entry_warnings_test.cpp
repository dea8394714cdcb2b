// The entries no real case holds: each range at its edges, the texts that
// name the likely mistake, and several warnings of one case in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/entry_warnings.h"
#include "model_fixture.h"

namespace fragtraj {
namespace {

using testing::Entries;
using testing::entryValues;

// The kinds are listed in the order the warnings must come; an empty list means the entries must
// raise none.
struct WarningCase {
  const char* what;
  Entries entries;
  std::vector<std::string> kinds;
};

TEST(EntryWarnings, EachRangeAtItsEdges) {
  // A field left out of a row keeps its default from Entries, which the first row shows to raise
  // nothing, so a row's warnings come only from the values it names. The two "just inside" rows
  // sit on opposite ends of the temperature, pressure, mass, density and step ranges, which proves
  // both ends inclusive.
  const WarningCase cases[] = {
      {"the standard case", Entries{}, {}},
      {"every edge just inside",
       Entries{.airTempC = -60, .pressureMm = 820, .humidity = 1, .mass = 1e-6f, .density = 25000, .step = 100},
       {}},
      {"the other edges just inside",
       Entries{.speed = 5000, .airTempC = 60, .pressureMm = 500, .mass = 1000, .density = 500, .step = 0.01f},
       {}},
      {"air just too cold", Entries{.airTempC = -60.01f}, {"air_temperature"}},
      {"air just too warm", Entries{.airTempC = 60.01f}, {"air_temperature"}},
      {"pressure in hPa", Entries{.pressureMm = 1013}, {"pressure"}},
      {"pressure just too low", Entries{.pressureMm = 499.9f}, {"pressure"}},
      {"humidity in per cent", Entries{.humidity = 80}, {"humidity"}},
      {"humidity just above 1", Entries{.humidity = 1.01f}, {"humidity"}},
      {"mass in grams, 2 kg", Entries{.mass = 2000}, {"mass"}},
      {"mass below a milligram's thousandth", Entries{.mass = 9e-7f}, {"mass"}},
      {"density in g/cm^3", Entries{.density = 7.8f}, {"density"}},
      {"density above tungsten's", Entries{.density = 25001}, {"density"}},
      {"speed in km/h", Entries{.speed = 5001}, {"speed"}},
      {"a step too fine", Entries{.step = 0.001f}, {"step"}},
      {"a backward step", Entries{.step = -1}, {"step"}},
      {"a step too coarse", Entries{.step = 101}, {"step"}},
      {"three at once, in the form's order",
       Entries{.speed = 9000, .pressureMm = 1013, .humidity = 50}, {"speed", "pressure", "humidity"}},
  };
  for (const WarningCase& c : cases) {
    std::vector<std::string> kinds;
    // Held in a variable so that the warnings outlive the loop over them.
    const EntryWarnings warnings = entryWarnings(entryValues(c.entries));
    for (const EntryWarning& w : warnings.all()) kinds.emplace_back(w.kind);
    // Comparing whole lists catches a missing, an extra and a swapped warning alike.
    EXPECT_EQ(kinds, c.kinds) << c.what;
  }
}

TEST(EntryWarnings, TextsNameTheLikelyMistake) {
  // Three entries are set but two warnings are expected: a mass of 10 is within its range and must
  // stay out of the text. The conversions shown can be followed by hand: 1013 * 0.750 is 759.75,
  // about 760, and 80 per cent is the fraction 0.8.
  const EntryWarnings warnings =
      entryWarnings(entryValues(Entries{.pressureMm = 1013, .humidity = 80, .mass = 10}));
  EXPECT_EQ(warnings.text(),
            "pressure 1013 mm Hg outside 500 to 820 (1013 hPa is 760 mm Hg: hPa x 0.750); "
            "humidity 80 above 1 (a fraction: 0.8 for 80 %)");
  EXPECT_EQ(entryWarnings(entryValues(Entries{})).text(), "");
}

TEST(EntryWarnings, EmptyTextsAreOneWarning) {
  std::array<std::string, entryCount> texts;
  // Every text starts filled, so the first check proves that no warning comes without an empty
  // one.
  texts.fill("1");
  EXPECT_FALSE(emptyEntriesWarning(texts));
  // Positions 8 and 9 are the entries the message calls form_coefficient and mass. One is empty
  // and the other holds only a space and a tab, which must count as empty too; both names share a
  // single warning.
  texts[8] = "";
  texts[9] = " \t";
  const std::optional<EntryWarning> empty = emptyEntriesWarning(texts);
  // Stops the test here, since reading through an empty optional below would be undefined.
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->kind, "empty_cell");
  EXPECT_EQ(empty->text, "empty form_coefficient, mass taken as 0");
}

TEST(EntryWarnings, EveryHeadlessRunHoldsItsWarnings) {
  EXPECT_TRUE(runCase(entryValues(Entries{})).warnings.empty());
  // A step of 1 lies within its range, so humidity is the one warning to expect.
  const RunOutcome outcome = runCase(entryValues(Entries{.humidity = 80, .step = 1}));
  // An assertion rather than an expectation, because the next line indexes the first warning.
  ASSERT_EQ(outcome.warnings.all().size(), 1u);
  EXPECT_EQ(outcome.warnings.all()[0].kind, "humidity");
}

}  // namespace
}  // namespace fragtraj

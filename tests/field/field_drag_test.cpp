// A field's drag table by Mach number: read with its faults named, flown by
// every fragment of the accurate flight.
#include <gtest/gtest.h>

#include "field/field_description.h"
#include "field/field_run.h"

namespace fragtraj::field {
namespace {

using nlohmann::json;

// Each call parses a fresh copy, so a test can add or overwrite keys without touching another
// test's field. The text names no flight; the tables the first test adds to it are accepted, which
// needs the accurate flight.
json fastField() {
  return json::parse(R"({"entries": {"launch_y": "1"}, "mass": {"mott": {"mu": 0.002}},
    "speed": {"normal": {"mean": 1500, "sd": 100}}, "elevation": {"uniform": {"from": 0, "to": 40}},
    "form_coefficient": {"fixed": 0.75}, "fragments_real": 400, "fragments_flown": 40, "seed": 5,
    "rings": {"width": 25, "to": 3000}, "sectors": 4})");
}

// Parses first, so a refused description throws before anything is flown. The range runs from
// fragment 0 to the full count.
FieldTally fly(const json& d) {
  const FieldDescription description = parseFieldDescription(d);
  FieldRunOptions options;
  options.threads = 2;
  return simulateField(description, {0, description.fragmentsFlown}, options);
}

TEST(FieldDrag, AFactorOfOneIsNoTableAndAFactorOfTwoIsTwiceTheFormCoefficient) {
  json ones = fastField();
  ones["drag"] = json::parse(R"({"mach": [0, 1, 5], "factor": [1, 1, 1]})");
  // Whole tallies are compared with no tolerance, so a factor of 1 must leave each tallied figure
  // exactly as it is without a table.
  EXPECT_EQ(fly(ones), fly(fastField()));
  json twice = fastField();
  twice["drag"] = json::parse(R"({"mach": [0, 8], "factor": [2, 2]})");
  json doubled = fastField();
  // 0.75, 2 and 1.5 are all exact in binary, so 0.75 · 2 brings in no rounding.
  doubled["form_coefficient"] = json::parse(R"({"fixed": 1.5})");  // the ballistic coefficient doubles exactly
  EXPECT_EQ(fly(twice), fly(doubled));
  json rise = fastField();
  rise["drag"] = json::parse(R"({"mach": [0.8, 1, 1.2], "factor": [1, 2, 1]})");
  // Constant tables cannot show that the Mach number is looked up; a factor that peaks at Mach 1
  // must change the tally.
  EXPECT_NE(fly(rise), fly(fastField()));
}

TEST(FieldDrag, ATableThatCannotServeIsRefusedInOneLine) {
  const struct {
    const char* drag;
    const char* error;
  } cases[] = {
      {R"({"mach": [0, 1]})", "drag.factor: missing"},
      {R"({"mach": [0, 1], "factor": [1, 1], "cd": 1})", "drag.cd: unknown key"},
      {R"({"mach": 1, "factor": [1, 1]})", "drag.mach: must be a list of numbers"},
      {R"({"mach": [0, "1"], "factor": [1, 1]})", "drag.mach[1]: must be a number"},
      {R"({"mach": [0], "factor": [1]})", "drag: needs two points at least, has 1"},
      {R"({"mach": [0, 1, 1], "factor": [1, 1, 1]})", "drag: mach[2]: 1 repeated (also mach[1])"},
      {R"({"mach": [0, 2, 1], "factor": [1, 1, 1]})", "drag: mach[2]: 1 is below mach[1], 2: the Mach numbers must rise"},
      {R"({"mach": [0, 1], "factor": [1, 0]})", "drag: factor[1]: must be positive and finite"},
      {R"([0, 1])", "drag: must be an object"},
  };
  // The full message is compared, so its wording and the index it names are held too. A case
  // wrongly accepted is recorded and the loop goes on.
  for (const auto& c : cases) {
    json d = fastField();
    d["drag"] = json::parse(c.drag);
    try {
      parseFieldDescription(d);
      ADD_FAILURE() << c.drag << " accepted";
    } catch (const FieldDescriptionError& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
  // This table is sound in itself, so only the choice of flight can be the reason for the refusal.
  json calculator = fastField();
  calculator["flight"] = "calculator";
  calculator["drag"] = json::parse(R"({"mach": [0, 1], "factor": [1, 1]})");
  try {
    parseFieldDescription(calculator);
    ADD_FAILURE() << "a table for the calculator's flight accepted";
  } catch (const FieldDescriptionError& error) {
    EXPECT_STREQ(error.what(),
                 "drag: the calculator's flight keeps its constant drag law: a table needs \"flight\": \"accurate\"");
  }
}

}  // namespace
}  // namespace fragtraj::field

// Case records: the three formats of one outcome, for a case that ran, one
// that was stopped and one refused.
#include "commands/record_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


namespace fragtraj {
namespace {

// A case as a reader gives it: an id carried through and the standard entries.
Case standardCase(long number) {
  Case c;
  c.number = number;
  // The id contains a comma, so the CSV tests also see a carried value that needs quotes. The case
  // number appears in no expected record: cases 1, 2 and 3 give the same leading fields.
  c.carriedNames = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"id"});
  c.carried = {{"A,1", false}};
  // The order is that of the header's columns from launch_x to step. If entryCount grows, this
  // list must grow with it, because a shorter list leaves null pointers at the end of the array.
  const std::array<const char*, entryCount> texts{"0", "0", "45", "800", "15", "21", "760",
                                                  ".5", "1", ".01", "7800", "0", "0", "1"};
  for (std::size_t i = 0; i < entryCount; ++i) c.texts[i] = texts[i];
  return c;
}

// An outcome put together by hand, not computed from standardCase: the warning speaks of humidity
// 50 while the case has .5. The tests look only at how the values are written.
RunOutcome landedOutcome() {
  RunOutcome outcome;
  outcome.status = RunStatus::landed;
  outcome.steps = 626;
  // Each fault is code, statement, step: the second is code 5 at statement 197 in step 12, written
  // 5:197:12 in CSV and as an object with those three names in JSON.
  outcome.faults = {{5, 124, 0}, {5, 197, 12}};
  outcome.faultCount = 2;
  outcome.check = {CheckStatus::unconverged, "range 625.27 m is 2 % from 613, say", FlightComparison{0.02, 0.01, 0, true, false, false}};
  outcome.warnings.add({"humidity", "humidity 50 above 1"});
  // In column order from range to ballistic_coefficient. Singles must come out in their shortest
  // text, so 17.59f is expected as 17.59 and not with the digits a conversion to double would add.
  outcome.values = {625.27f, 0, 45, 17.59f, 44, -85.6889f, 0.07, 464, 381.63f, 18.175255f};
  for (std::size_t row = 0; row < reportRowCount; ++row) outcome.report[row] = "row " + std::to_string(row);
  return outcome;
}

TEST(RecordCsv, HeaderAndRecordsOfEachStatus) {
  const RecordWriter writer(RecordFormat::csv, {"id"});
  EXPECT_EQ(writer.header(),
            "id,launch_x,launch_y,angle,speed,air_temperature,propellant_temperature,pressure,humidity,"
            "form_coefficient,mass,density,range_wind,cross_wind,step,range,y_at_range,departure_angle,"
            "time_of_flight,terminal_speed,terminal_angle,deflection,vertex_x,vertex_y,"
            "ballistic_coefficient,steps,status,faults,fault_count,check,check_notes,warnings,"
            "range_difference,time_difference,speed_difference,flight,rtol,impact_speed,"
            "rejected_steps,evaluations,drag,drag_digest\n");
  const std::string entries = "\"A,1\",0,0,45,800,15,21,760,.5,1,.01,7800,0,0,1,";
  std::string out;
  const RunOutcome landed = landedOutcome();
  writer.append(out, standardCase(1), &landed);
  // Faults share one field, joined by semicolons, and the check note is quoted for its comma. The
  // six empty fields after "calculator" are rtol to drag_digest, which this kind of flight does
  // not fill.
  const std::string course = "5:124:0;5:197:12,2,unconverged,\"range 625.27 m is 2 % from 613, say\","
                             "humidity 50 above 1,0.02,0.01,0,calculator,,,,,,\n";
  EXPECT_EQ(out, entries + "625.27,0,45,17.59,44,-85.6889,0.07,464,381.63,18.175255,626,landed," + course);
  RunOutcome stopped = landed;
  stopped.status = RunStatus::stopped;
  // append adds to the end of the string, so it is cleared before each record that is compared
  // alone.
  out.clear();
  writer.append(out, standardCase(2), &stopped);
  // A stopped run leaves its ten result fields blank although the outcome still holds the numbers;
  // steps, faults and check are kept.
  EXPECT_EQ(out, entries + ",,,,,,,,,,626,stopped," + course);
  out.clear();
  // A null outcome stands for a refused case: the entries are still written, then ten blank
  // results, a blank step count, the status, and fifteen blank fields.
  writer.append(out, standardCase(3), nullptr);
  EXPECT_EQ(out, entries + ",,,,,,,,,,,refused,,,,,,,,,,,,,,,\n");
}

// The accurate flight's record: its doubles in their shortest texts, its
// counts and tolerance; no faults and no comparison.
TEST(RecordCsv, AnAccurateFlightsRecord) {
  const RecordWriter writer(RecordFormat::csv, {"id"});
  flight::AccurateOutcome flown;
  flown.landed = true;
  // The eleventh value, 27.5, is the impact speed. It is written after rtol, apart from the ten
  // results that both kinds of flight share.
  flown.values = {89.891234567891, 0, 5.214, 1.593, 26.1, -51.25, 0.125, 40.5, 12.25, 0.000214905f, 27.5};
  // Steps, rejected steps and evaluations, in that order: 42 stands before the status, 3 and 271
  // near the end of the record.
  flown.steps = {42, 3, 271};
  flown.rtol = 1e-9;
  std::string out;
  writer.append(out, standardCase(1), CaseResult{nullptr, &flown});
  EXPECT_EQ(out, "\"A,1\",0,0,45,800,15,21,760,.5,1,.01,7800,0,0,1,89.891234567891,0,5.214,1.593,26.1,"
                 "-51.25,0.125,40.5,12.25,0.000214905,42,landed,,,ok,,,,,,accurate,1e-09,27.5,3,271,,\n");
  // Without a landing the status is "ended" and the results go blank, the impact speed among them,
  // while the counts and the tolerance stay. Flagging the check replaces "ok" and fills the note.
  flown.landed = false;
  flown.check.flag(CheckStatus::unconverged, "step bound");
  out.clear();
  writer.append(out, standardCase(1), CaseResult{nullptr, &flown});
  EXPECT_EQ(out, "\"A,1\",0,0,45,800,15,21,760,.5,1,.01,7800,0,0,1,,,,,,,,,,,42,ended,,,unconverged,"
                 "step bound,,,,,accurate,1e-09,,3,271,,\n");
}

// A flight with a drag table names it: the file as given (quoted as CSV
// needs) and the digest of its points, FNV-1a of "mach,factor\n0,1\n2,1.5\n"
// worked out apart from the program.
TEST(RecordCsv, AFlightWithADragTableNamesIt) {
  const RecordWriter writer(RecordFormat::csv, {"id"});
  flight::AccurateOutcome flown;
  flown.steps = {42, 3, 271};
  flown.rtol = 1e-9;
  const flight::MachDragTable table({0, 2}, {1, 1.5}, {}, "drag, 1.csv");
  std::string out;
  writer.append(out, standardCase(1), CaseResult{.accurate = &flown, .drag = &table});
  EXPECT_TRUE(out.ends_with(",accurate,1e-09,,3,271,\"drag, 1.csv\",7afb6cd78d9777a6\n")) << out;
  // The same points without a file name: the drag field is blank but the digest is unchanged,
  // since it depends on the points alone.
  const flight::MachDragTable points({0, 2}, {1, 1.5});
  out.clear();
  writer.append(out, standardCase(1), CaseResult{.accurate = &flown, .drag = &points});
  EXPECT_TRUE(out.ends_with(",accurate,1e-09,,3,271,,7afb6cd78d9777a6\n")) << out;
}

TEST(RecordJson, FieldsInOrderWithTheReport) {
  const RecordWriter writer(RecordFormat::jsonl, {"id"});
  EXPECT_EQ(writer.header(), "");
  std::string out;
  const RunOutcome landed = landedOutcome();
  writer.append(out, standardCase(1), &landed);
  ASSERT_EQ(out.back(), '\n');
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line";
  // ordered_json keeps the keys in the order of the text. The plain json type sorts them, so it
  // serves further down only where fields are looked up by name.
  const auto record = nlohmann::ordered_json::parse(out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  std::vector<std::string> expected{"id"};
  for (const auto name : entryNames) expected.emplace_back(name);
  for (const auto& field : caseResultFields().fields) expected.emplace_back(field.info.name);
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(record["id"], "A,1");
  EXPECT_EQ(record["humidity"], ".5");
  EXPECT_EQ(record["deflection"], 0.07);
  // Searched in the raw text because parsing loses the spelling: the single nearest 625.27,
  // widened to double, would be written 625.27001953125.
  EXPECT_NE(out.find("\"range\":625.27,"), std::string::npos) << "the single's shortest text";
  EXPECT_EQ(record["faults"][1], (nlohmann::json{{"code", 5}, {"statement", 197}, {"step", 12}}));
  EXPECT_EQ(record["fault_count"], 2);
  EXPECT_EQ(record["check"], "unconverged");
  EXPECT_EQ(record["range_difference"], 0.02);
  EXPECT_EQ(record["report"].size(), reportRowCount);
  EXPECT_EQ(record["report"][8], "row 8");

  out.clear();
  writer.append(out, standardCase(2), nullptr);
  const auto refused = nlohmann::json::parse(out);
  EXPECT_EQ(refused["status"], "refused");
  EXPECT_TRUE(refused["range"].is_null());
  EXPECT_TRUE(refused["steps"].is_null());
  EXPECT_TRUE(refused["check"].is_null());
  EXPECT_TRUE(refused["range_difference"].is_null());
  // empty() is true for a null as well as for an array without elements, so this accepts either
  // form.
  EXPECT_TRUE(refused["report"].empty());
}

TEST(RecordText, NineRowsPerCaseABlankLineBetween) {
  const RecordWriter writer(RecordFormat::text, {"id"});
  std::string out;
  const RunOutcome landed = landedOutcome();
  writer.append(out, standardCase(1), &landed);
  writer.append(out, standardCase(2), &landed);
  std::string nine;
  for (std::size_t row = 0; row < reportRowCount; ++row) nine += "row " + std::to_string(row) + "\n";
  // A run the check does not find ok is followed by its check.
  nine += "(check: unconverged: range 625.27 m is 2 % from 613, say)\n";
  // The blank line goes before the second case, not after each one, so the output does not end
  // with an empty line.
  EXPECT_EQ(out, nine + "\n" + nine);
}

}  // namespace
}  // namespace fragtraj

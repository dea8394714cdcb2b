// Cases in: what each input form gives, cell by cell, against the form's own
// checker; what is refused, with which line; what is a usage error.
#include "cases/case_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cmath>

#include "cases/case_files.h"

namespace fragtraj {
namespace {

using testing::CaseFile;

constexpr const char* standardRow = "0,0,45,800,15,21,760,.5,1,.01,7800,0,0,1";
constexpr const char* header =
    "launch_x,launch_y,angle,speed,air_temperature,propellant_temperature,pressure,"
    "humidity,form_coefficient,mass,density,range_wind,cross_wind,step";

CaseSource fromFile(std::string path, InputFormat format = InputFormat::automatic,
                    std::vector<std::string> sets = {}) {
  CaseSource source;
  source.path = std::move(path);
  source.format = format;
  source.sets = std::move(sets);
  return source;
}

CaseSource fromCases(std::vector<std::string> cases, std::vector<std::string> sets = {}) {
  CaseSource source;
  source.cases = std::move(cases);
  source.sets = std::move(sets);
  return source;
}

std::vector<Case> readAll(const CaseSource& source) {
  std::vector<Case> cases;
  const auto reader = openCases(source);
  while (auto c = reader->next()) cases.push_back(std::move(*c));
  return cases;
}

std::vector<Case> readFile(const std::string& bytes, InputFormat format = InputFormat::automatic,
                           std::vector<std::string> sets = {}) {
  const CaseFile file(bytes);
  return readAll(fromFile(file.path(), format, std::move(sets)));
}

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

std::string csv(const std::vector<std::string>& rows) {
  std::string text = std::string(header) + "\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST(CsvCases, StandardRowGivesTheFormsSingles) {
  const auto cases = readFile(csv({standardRow}));
  ASSERT_EQ(cases.size(), 1u);
  const EntryValues expected{0, 0, 45, 800, 15, 21, 760, 0.5f, 1, 0.01f, 7800, 0, 0, 1};
  for (std::size_t i = 0; i < entryCount; ++i) EXPECT_EQ(bits(cases[0].values[i]), bits(expected[i])) << i;
  EXPECT_EQ(cases[0].texts[7], ".5");
  EXPECT_EQ(cases[0].line, 2);
  EXPECT_FALSE(cases[0].refused());
}

// Each cell is what a user would type, whole: the value the form stores for
// those keys, or a refusal where typing would have cut the text.
TEST(CsvCases, EachCellIsCheckedWholeAsTheFormChecksIt) {
  struct Cell {
    const char* csvText;  // as written in the file
    bool accepted;
    float value;
  };
  const Cell cells[] = {
      {"", true, 0.0f},             // Enter at once
      {"&H1F", true, 31.0f},        // based form
      {"&O17", true, 15.0f},
      {"-3E2", true, -300.0f},
      {"1e", true, 1.0f},           // a number being typed
      {"\"\"\"7.5\"\"\"", true, 7.5f},  // the form's own quotes, doubled for CSV
      {"-0", true, -0.0f},
      {"3.402823E38", true, 3.402823E38f},
      {"10g", false, 0},
      {"\"1,5\"", false, 0},        // a comma: a second value
      {"+3", false, 0},
      {" 30", false, 0},            // a space is refused, not trimmed
      {"3.402824E38", false, 0},
      {"1E05", false, 0},
  };
  for (const Cell& cell : cells) {
    const std::string row = std::string("0,0,") + cell.csvText + ",800,15,21,760,.5,1,.01,7800,0,0,1";
    const auto cases = readFile(csv({row}));
    ASSERT_EQ(cases.size(), 1u) << cell.csvText;
    EXPECT_EQ(!cases[0].refused(), cell.accepted) << cell.csvText;
    if (cell.accepted) {
      EXPECT_EQ(bits(cases[0].values[2]), bits(cell.value)) << cell.csvText;
    }
  }
}

TEST(CsvCases, RefusedCellNamesFileLineColumnAndTextAndTheOthersGoOn) {
  const CaseFile file(csv({standardRow, "0,0,45,800,15,21,760,.5,1,10g,7800,0,0,1", standardRow}));
  const auto cases = readAll(fromFile(file.path()));
  ASSERT_EQ(cases.size(), 3u);
  EXPECT_FALSE(cases[0].refused());
  EXPECT_EQ(cases[1].refusal, file.path() + ":3: column 10 (mass): \"10g\" is not a number");
  EXPECT_EQ(cases[1].texts[9], "10g");  // kept as given for the record
  EXPECT_FALSE(cases[2].refused());
  EXPECT_EQ(cases[2].number, 3);
}

TEST(CsvCases, RefusalMessageCarriesNoControlBytes) {
  const auto cases = readFile(csv({"0,0,4\x1b[2J,800,15,21,760,.5,1,.01,7800,0,0,1"}));
  ASSERT_TRUE(cases[0].refused());
  EXPECT_NE(cases[0].refusal.find("\"4\\x1B[2J\""), std::string::npos) << cases[0].refusal;
}

TEST(CsvCases, RowWithTooFewOrTooManyFieldsIsRefused) {
  const auto cases = readFile(csv({"0,0,45", std::string(standardRow) + ",9"}));
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_NE(cases[0].refusal.find(":2: 3 fields where the header has 14"), std::string::npos);
  EXPECT_NE(cases[1].refusal.find(":3: 15 fields where the header has 14"), std::string::npos);
}

// The file's shape: byte-order mark, CR LF, blank lines, columns in any order,
// quoted carried fields with commas, doubled quotes and line ends.
TEST(CsvCases, FileShapesThatGiveTheSameCases) {
  const std::string plain = std::string("id,") + header + "\nA," + standardRow + "\nB," + standardRow + "\n";
  const std::string reordered =
      "step,id,launch_y,launch_x,angle,speed,air_temperature,propellant_temperature,pressure,"
      "humidity,form_coefficient,mass,density,range_wind,cross_wind\n"
      "1,A,0,0,45,800,15,21,760,.5,1,.01,7800,0,0\n1,B,0,0,45,800,15,21,760,.5,1,.01,7800,0,0";
  struct Shape {
    const char* name;
    std::string bytes;
  };
  std::string crlf = plain;
  for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, "\r");
  const Shape shapes[] = {
      {"plain", plain},
      {"byte-order mark", "\xEF\xBB\xBF" + plain},
      {"CR LF", crlf},
      {"blank lines", "\n\n" + std::string("id,") + header + "\n\n \nA," + standardRow + "\r\n\r\n\nB," +
                          standardRow + "\n\n"},
      {"columns reordered, no final line end", reordered},
      {"quoted entry cells", std::string("id,") + header + "\nA,\"0\",0,45,800,15,21,760,\".5\",1,.01,7800,0,0,1\nB," +
                                 standardRow + "\n"},
  };
  for (const Shape& shape : shapes) {
    const auto cases = readFile(shape.bytes);
    ASSERT_EQ(cases.size(), 2u) << shape.name;
    for (const Case& c : cases) {
      EXPECT_FALSE(c.refused()) << shape.name << ": " << c.refusal;
      EXPECT_EQ(bits(c.values[7]), bits(0.5f)) << shape.name;
      EXPECT_EQ(bits(c.values[13]), bits(1.0f)) << shape.name;
      ASSERT_EQ(c.carriedNames->size(), 1u) << shape.name;
      EXPECT_EQ(c.carriedNames->front(), "id") << shape.name;
    }
    EXPECT_EQ(cases[0].carried[0].text, "A") << shape.name;
    EXPECT_EQ(cases[1].carried[0].text, "B") << shape.name;
  }
}

TEST(CsvCases, QuotedCarriedFieldsKeepCommasQuotesAndLineEnds) {
  const auto cases = readFile(std::string("note,") + header + "\n\"a, \"\"b\"\"\nc\"," + standardRow + "\nx," +
                              "0,0,45,800,15,21,760,.5,1,.01,7800,0,0,bad\n");
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].carried[0].text, "a, \"b\"\nc");
  EXPECT_EQ(cases[0].line, 2);
  // The line numbers count the line end inside the quoted field.
  EXPECT_NE(cases[1].refusal.find(":4: column 15 (step)"), std::string::npos) << cases[1].refusal;
}

TEST(CsvCases, ColumnMissingIsAUsageErrorUnlessSetGivesIt) {
  const std::string withoutMass = "launch_x,launch_y,angle,speed,air_temperature,propellant_temperature,"
                                  "pressure,humidity,form_coefficient,density,range_wind,cross_wind,step\n"
                                  "0,0,45,800,15,21,760,.5,1,7800,0,0,1\n";
  try {
    readFile(withoutMass);
    ADD_FAILURE() << "no error";
  } catch (const CaseInputError& error) {
    EXPECT_NE(std::string(error.what()).find("no column for mass"), std::string::npos) << error.what();
  }
  const auto cases = readFile(withoutMass, InputFormat::automatic, {"mass=.01"});
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_EQ(bits(cases[0].values[9]), bits(0.01f));
  EXPECT_EQ(cases[0].texts[9], ".01");
}

TEST(CaseInput, UsageErrorsBeforeAnyCase) {
  const CaseFile duplicate(std::string(header) + ",mass\n");
  const CaseFile empty("\n\n");
  const struct {
    const char* name;
    CaseSource source;
    const char* message;
  } errors[] = {
      {"unreadable file", fromFile("/nonexistent/cases.csv"), "No such file"},
      {"column twice", fromFile(duplicate.path()), "\"mass\" appears twice"},
      {"empty file", fromFile(empty.path()), "no header row"},
      {"unknown --set name", fromCases({"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"}, {"weight=1"}), "NAME=TEXT"},
      {"refused --set text", fromCases({"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"}, {"mass=10g"}),
       "\"10g\" is not a number"},
      {"--case with 13 texts", fromCases({"0 0 45 800 15 21 760 .5 1 .01 7800 0 0"}), "13 texts"},
      {"no cases", CaseSource{}, "no cases"},
  };
  for (const auto& error : errors) {
    try {
      readAll(error.source);
      ADD_FAILURE() << error.name << ": no error";
    } catch (const CaseInputError& e) {
      EXPECT_NE(std::string(e.what()).find(error.message), std::string::npos) << error.name << ": " << e.what();
    }
  }
}

TEST(CommandLineCases, FourteenTextsApartByBlanksAndSetOverridesThem) {
  const auto cases = readAll(fromCases(
      {"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1", "0\t0 45  800 15 21 760 .5 1 10g 7800 0 0 \"\""},
      {"step=.5"}));
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(bits(cases[0].values[13]), bits(0.5f));
  EXPECT_EQ(cases[0].texts[13], ".5");
  EXPECT_EQ(cases[1].refusal, "--case 2: text 10 (mass): \"10g\" is not a number");
}

TEST(JsonLinesCases, NumbersStandForTheTextTheyAreWrittenWith) {
  const auto cases = readFile(
      "{\"id\": 7, \"launch_x\": 0, \"launch_y\": \"0\", \"angle\": 45, \"speed\": 800, "
      "\"air_temperature\": 15, \"propellant_temperature\": 21, \"pressure\": 760, \"humidity\": 0.5, "
      "\"form_coefficient\": 1, \"mass\": 0.01, \"density\": 7.8e3, \"range_wind\": -0.0, "
      "\"cross_wind\": \"&H1F\", \"step\": 1, \"tags\": [1, {\"a\": null}]}\n");
  ASSERT_EQ(cases.size(), 1u);
  const Case& c = cases[0];
  EXPECT_FALSE(c.refused()) << c.refusal;
  EXPECT_EQ(c.texts[9], "0.01");
  EXPECT_EQ(bits(c.values[9]), bits(0.01f));  // from the text, not from the double 0.01
  EXPECT_EQ(c.texts[10], "7.8e3");
  EXPECT_EQ(bits(c.values[11]), bits(-0.0f));
  EXPECT_EQ(c.values[12], 31.0f);
  ASSERT_EQ(c.carriedNames->size(), 2u);
  EXPECT_EQ((*c.carriedNames)[0], "id");
  EXPECT_EQ(c.carried[0].text, "7");
  EXPECT_TRUE(c.carried[0].json);
  EXPECT_EQ(c.carried[1].text, "[1,{\"a\":null}]");
}

TEST(JsonLinesCases, BadLinesAreRefusedAndBlankLinesPassedOver) {
  const std::string good = "{\"launch_x\":0,\"launch_y\":0,\"angle\":45,\"speed\":800,\"air_temperature\":15,"
                           "\"propellant_temperature\":21,\"pressure\":760,\"humidity\":\".5\","
                           "\"form_coefficient\":1,\"mass\":\".01\",\"density\":7800,\"range_wind\":0,"
                           "\"cross_wind\":0,\"step\":1}";
  std::string noMass = good;
  noMass.replace(noMass.find("\"mass\":\".01\","), 13, "");
  std::string textMass = good;
  textMass.replace(textMass.find("\".01\""), 5, "\"10g\"");
  std::string nullMass = good;
  nullMass.replace(nullMass.find("\".01\""), 5, "null");
  const CaseFile file("\n" + good + "\r\n  \n" + noMass + "\n{\"launch_x\":\n" + textMass + "\n" + nullMass + "\n");
  const auto cases = readAll(fromFile(file.path()));
  ASSERT_EQ(cases.size(), 5u);
  EXPECT_FALSE(cases[0].refused());
  EXPECT_EQ(cases[0].line, 2);
  EXPECT_EQ(cases[1].refusal, file.path() + ":4: no member \"mass\"");
  EXPECT_EQ(cases[2].refusal, file.path() + ":5: not a JSON object");
  EXPECT_EQ(cases[3].refusal, file.path() + ":6: \"mass\": \"10g\" is not a number");
  EXPECT_EQ(cases[4].refusal, file.path() + ":7: \"mass\": \"null\" is not a number");
}

TEST(CaseInput, FormatByFirstNonBlankByteOrByInput) {
  const std::string json = "{\"launch_x\":0,\"launch_y\":0,\"angle\":45,\"speed\":800,\"air_temperature\":15,"
                           "\"propellant_temperature\":21,\"pressure\":760,\"humidity\":0.5,"
                           "\"form_coefficient\":1,\"mass\":0.01,\"density\":7800,\"range_wind\":0,"
                           "\"cross_wind\":0,\"step\":1}\n";
  EXPECT_FALSE(readFile("\xEF\xBB\xBF \n\t" + json).at(0).refused());
  EXPECT_FALSE(readFile(json, InputFormat::jsonl).at(0).refused());
  // Read as CSV, the object is a header without the entries' columns.
  EXPECT_THROW(readFile(json, InputFormat::csv), CaseInputError);
}

}  // namespace
}  // namespace fragtraj

// Cases in: what each input form gives, cell by cell, against the form's own
// checker; what is refused, with which line; what is a usage error.
#include "cases/case_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cmath>

#include "cases/byte_input.h"
#include "cases/case_files.h"
#include "base/json_check.h"

namespace fragtraj {
namespace {

using testing::CaseFile;

// Fourteen cells in the order of header below, so a cell's place is also its index in values and
// texts: humidity is 7, mass 9 and step 13. The tests index by these numbers, so moving a cell
// here means changing them too.
constexpr const char* standardRow = "0,0,45,800,15,21,760,.5,1,.01,7800,0,0,1";
// The standard case as a JSON object's members, its closing brace left off.
constexpr const char* standardMembers =
    "{\"launch_x\":0,\"launch_y\":0,\"angle\":45,\"speed\":800,\"air_temperature\":15,"
    "\"propellant_temperature\":21,\"pressure\":760,\"humidity\":0.5,"
    "\"form_coefficient\":1,\"mass\":0.01,\"density\":7800,\"range_wind\":0,"
    "\"cross_wind\":0,\"step\":1";
// The same fourteen names in the order of standardRow. Tests put a further name before or after
// this text to add a column, so it has no line end of its own.
constexpr const char* header =
    "launch_x,launch_y,angle,speed,air_temperature,propellant_temperature,pressure,"
    "humidity,form_coefficient,mass,density,range_wind,cross_wind,step";

// Only the file side of a CaseSource is filled in here. A test that needs outputNames sets them on
// the returned source before reading it.
CaseSource fromFile(std::string path, InputFormat format = InputFormat::automatic,
                    std::vector<std::string> sets = {}) {
  CaseSource source;
  source.path = std::move(path);
  source.format = format;
  source.sets = std::move(sets);
  return source;
}

// Each string of cases is one whole case as --case takes it, with its texts apart by blanks; no
// path is set.
CaseSource fromCases(std::vector<std::string> cases, std::vector<std::string> sets = {}) {
  CaseSource source;
  source.cases = std::move(cases);
  source.sets = std::move(sets);
  return source;
}

// Reads to the end, where next() gives nothing. A refused case comes back in the vector like any
// other, with its refusal filled in, while a usage error leaves as a CaseInputError, whether
// openCases or a later next() throws it.
std::vector<Case> readAll(const CaseSource& source) {
  std::vector<Case> cases;
  const auto reader = openCases(source);
  while (auto c = reader->next()) cases.push_back(std::move(*c));
  return cases;
}

// The CaseFile lives until readAll has returned, so the reading is over before it goes. The caller
// never learns the path, which is why tests that compare a whole refusal make their own CaseFile.
std::vector<Case> readFile(const std::string& bytes, InputFormat format = InputFormat::automatic,
                           std::vector<std::string> sets = {}) {
  const CaseFile file(bytes);
  return readAll(fromFile(file.path(), format, std::move(sets)));
}

// Comparing bits tells -0 from 0, which == on floats would call equal, and lets no rounding
// difference pass.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

std::string csv(const std::vector<std::string>& rows) {
  std::string text = std::string(header) + "\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// The values must be the nearest singles to the cell texts, bit for bit, and the texts must stay
// as written: \".5\" is not turned into \"0.5\". The line is 2 because the header counts as a
// line.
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
  // The value is looked at only when accepted is true; refused rows carry a 0 as filler.
  struct Cell {
    const char* csvText;  // as written in the file
    bool accepted;
    float value;
  };
  // The two cells near 3.4028E38 sit on either side of the largest float, about 3.4028235E38:
  // 3.402823E38 still fits and 3.402824E38 does not. The cell \"1,5\" is quoted for CSV so that
  // its comma reaches the entry check instead of splitting the row into fifteen fields.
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
    // The cell under test takes the third place, angle, which is why values[2] is compared below.
    // The other thirteen cells are the standard ones, so a refusal can come only from this cell.
    const std::string row = std::string("0,0,") + cell.csvText + ",800,15,21,760,.5,1,.01,7800,0,0,1";
    const auto cases = readFile(csv({row}));
    ASSERT_EQ(cases.size(), 1u) << cell.csvText;
    EXPECT_EQ(!cases[0].refused(), cell.accepted) << cell.csvText;
    if (cell.accepted) {
      EXPECT_EQ(bits(cases[0].values[2]), bits(cell.value)) << cell.csvText;
    }
  }
}

// The bad row stands between two good ones, to show that a refusal ends neither the reading nor
// the count of cases.
TEST(CsvCases, RefusedCellNamesFileLineColumnAndTextAndTheOthersGoOn) {
  const CaseFile file(csv({standardRow, "0,0,45,800,15,21,760,.5,1,10g,7800,0,0,1", standardRow}));
  const auto cases = readAll(fromFile(file.path()));
  ASSERT_EQ(cases.size(), 3u);
  EXPECT_FALSE(cases[0].refused());
  EXPECT_EQ(cases[1].refusal, file.path() + ":3: column 10 (mass): \"10g\" is not a number");
  EXPECT_EQ(cases[1].texts[9], "10g");  // kept as given for the record
  EXPECT_FALSE(cases[2].refused());
  // The number counts refused cases as well: the third row is case 3 although only two cases were
  // accepted.
  EXPECT_EQ(cases[2].number, 3);
}

// The escape byte in the cell would act on a terminal if printed raw. The message must show it as
// the four characters \\x1B, with the printable rest of the cell unchanged.
TEST(CsvCases, RefusalMessageCarriesNoControlBytes) {
  const auto cases = readFile(csv({"0,0,4\x1b[2J,800,15,21,760,.5,1,.01,7800,0,0,1"}));
  ASSERT_TRUE(cases[0].refused());
  EXPECT_NE(cases[0].refusal.find("\"4\\x1B[2J\""), std::string::npos) << cases[0].refusal;
}

// A row of the wrong length is refused as a case, not thrown as an error, so both rows come back.
// The first has 3 fields and the second 14 + 1 = 15.
TEST(CsvCases, RowWithTooFewOrTooManyFieldsIsRefused) {
  const auto cases = readFile(csv({"0,0,45", std::string(standardRow) + ",9"}));
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_NE(cases[0].refusal.find(":2: 3 fields where the header has 14"), std::string::npos);
  EXPECT_NE(cases[1].refusal.find(":3: 15 fields where the header has 14"), std::string::npos);
}

// The file's shape: byte-order mark, CR LF, blank lines, columns in any order,
// quoted carried fields with commas, doubled quotes and line ends.
TEST(CsvCases, FileShapesThatGiveTheSameCases) {
  // The leading id column is none of the entries and is therefore carried through. Its A and B
  // tell the two otherwise equal rows apart and show that their order is kept.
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
  // After the insertion the line feed stands at at + 1, so the search goes on from at + 2. A step
  // of 1 would find the same line feed again and never end.
  for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, "\r");
  const Shape shapes[] = {
      {"plain", plain},
      {"byte-order mark", "\xEF\xBB\xBF" + plain},
      {"CR LF", crlf},
      {"CR alone", [&] {
         std::string cr = plain;
         for (char& c : cr)
           if (c == '\n') c = '\r';
         return cr;
       }()},
      {"blank lines", "\n\n" + std::string("id,") + header + "\n\n \nA," + standardRow + "\r\n\r\n\nB," +
                          standardRow + "\n\n"},
      {"columns reordered, no final line end", reordered},
      {"quoted entry cells", std::string("id,") + header + "\nA,\"0\",0,45,800,15,21,760,\".5\",1,.01,7800,0,0,1\nB," +
                                 standardRow + "\n"},
  };
  // Humidity (.5) and step (1) are checked because their values differ from the neighbouring
  // columns: in the reordered file step comes first, so reading by position instead of by name
  // would put wrong numbers into both.
  for (const Shape& shape : shapes) {
    const auto cases = readFile(shape.bytes);
    ASSERT_EQ(cases.size(), 2u) << shape.name;
    for (const Case& c : cases) {
      EXPECT_FALSE(c.refused()) << shape.name << ": " << c.refusal;
      EXPECT_EQ(bits(c.values[7]), bits(0.5f)) << shape.name;
      EXPECT_EQ(bits(c.values[13]), bits(1.0f)) << shape.name;
      // Asserted before front() is called, as front() on an empty list is undefined.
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

// Without a mass column no row could be complete, so the whole file fails with one error rather
// than row by row. With mass given by --set, the same bytes yield a case whose text and value for
// mass come from the option.
TEST(CsvCases, ColumnMissingIsAUsageErrorUnlessSetGivesIt) {
  const std::string withoutMass = "launch_x,launch_y,angle,speed,air_temperature,propellant_temperature,"
                                  "pressure,humidity,form_coefficient,density,range_wind,cross_wind,step\n"
                                  "0,0,45,800,15,21,760,.5,1,7800,0,0,1\n";
  try {
    // The result is dropped, since only the throw matters. The try block is used so that the
    // message can be searched as well as the type checked.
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

// These faults concern the whole input, so they throw instead of giving a refused case. A --case
// with thirteen texts belongs here, while a --case whose text is not a number is only refused.
TEST(CaseInput, UsageErrorsBeforeAnyCase) {
  const CaseFile duplicate(std::string(header) + ",mass\n");
  const CaseFile empty("\n\n");
  // The length 6 is given because the bytes contain NULs: built from the bare literal, the string
  // would stop at the first one. The same holds for the next line, which would otherwise be empty.
  const CaseFile utf16le(std::string("\xFF\xFEl\0a\0", 6));
  const CaseFile utf16be(std::string("\0l\0a\0u", 6));
  const struct {
    const char* name;
    CaseSource source;
    const char* message;
  } errors[] = {
      {"unreadable file", fromFile("/nonexistent/cases.csv"), "No such file"},
      {"column twice", fromFile(duplicate.path()), "\"mass\" appears twice"},
      {"empty file", fromFile(empty.path()), "no header row"},
      {"UTF-16 with its mark", fromFile(utf16le.path()), "text in UTF-16 or UTF-32, not UTF-8: save it as UTF-8"},
      {"UTF-16 without one", fromFile(utf16be.path()), "text in UTF-16 or UTF-32, not UTF-8: save it as UTF-8"},
      {"unknown --set name", fromCases({"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"}, {"weight=1"}), "NAME=TEXT"},
      {"refused --set text", fromCases({"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"}, {"mass=10g"}),
       "\"10g\" is not a number"},
      {"--case with 13 texts", fromCases({"0 0 45 800 15 21 760 .5 1 .01 7800 0 0"}), "13 texts"},
      {"no cases", CaseSource{}, "no cases"},
  };
  // The files named in the table are declared at the top of the test, so they outlive this loop.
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
  // The first case is apart by single spaces, the second by a tab and runs of spaces, which must
  // not make empty texts. The closing pair of quotes in the second stands for an empty entry and
  // counts as its fourteenth text.
  const auto cases = readAll(fromCases(
      {"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1", "0\t0 45  800 15 21 760 .5 1 10g 7800 0 0 \"\""},
      {"step=.5"}));
  ASSERT_EQ(cases.size(), 2u);
  // The case itself says 1 for step; .5 shows that --set wins over a text that is present, not
  // just over one that is absent.
  EXPECT_EQ(bits(cases[0].values[13]), bits(0.5f));
  EXPECT_EQ(cases[0].texts[13], ".5");
  // With no file to name, the message gives the place of the --case, counted from 1, and the
  // text's place within it.
  EXPECT_EQ(cases[1].refusal, "--case 2: text 10 (mass): \"10g\" is not a number");
}

// Entries may be JSON numbers or strings, and both go through the entry check as text: 7.8e3 stays
// \"7.8e3\", and the string \"&H1F\" gives 1 x 16 + 15 = 31.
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
  // The members that are no entries, id and tags, are carried in the order they stand in the
  // object.
  ASSERT_EQ(c.carriedNames->size(), 2u);
  EXPECT_EQ((*c.carriedNames)[0], "id");
  EXPECT_EQ(c.carried[0].text, "7");
  EXPECT_TRUE(c.carried[0].json);
  // A carried array or object is kept as compact JSON text: the blanks after the comma and the
  // colon are gone.
  EXPECT_EQ(c.carried[1].text, "[1,{\"a\":null}]");
}

TEST(JsonLinesCases, BadLinesAreRefusedAndBlankLinesPassedOver) {
  const std::string good = "{\"launch_x\":0,\"launch_y\":0,\"angle\":45,\"speed\":800,\"air_temperature\":15,"
                           "\"propellant_temperature\":21,\"pressure\":760,\"humidity\":\".5\","
                           "\"form_coefficient\":1,\"mass\":\".01\",\"density\":7800,\"range_wind\":0,"
                           "\"cross_wind\":0,\"step\":1}";
  std::string noMass = good;
  // 13 is the length of the member with its comma: 6 for the quoted name, 1 for the colon, 5 for
  // the quoted text and 1 for the comma. Leaving the comma would make the line bad JSON and hide
  // the missing member.
  noMass.replace(noMass.find("\"mass\":\".01\","), 13, "");
  std::string textMass = good;
  textMass.replace(textMass.find("\".01\""), 5, "\"10g\"");
  std::string nullMass = good;
  nullMass.replace(nullMass.find("\".01\""), 5, "null");
  const std::string lines = "\n" + good + "\r\n  \n" + noMass + "\n{\"launch_x\":\n" + textMass + "\n" + nullMass + "\n";
  const CaseFile file(lines);
  const auto cases = readAll(fromFile(file.path()));
  ASSERT_EQ(cases.size(), 5u);
  EXPECT_FALSE(cases[0].refused());
  EXPECT_EQ(cases[0].line, 2);
  EXPECT_EQ(cases[1].refusal, file.path() + ":4: no member \"mass\"");
  EXPECT_EQ(cases[2].refusal, file.path() + ":5: the text ends inside a JSON value (cut short?) (column 13)");
  EXPECT_EQ(cases[3].refusal, file.path() + ":6: \"mass\": \"10g\" is not a number");
  EXPECT_EQ(cases[4].refusal, file.path() + ":7: \"mass\": \"null\" is not a number");

  // Saved with CR alone: the same lines, numbered alike.
  std::string crOnly = lines;
  // Turning each line feed into a carriage return makes two of them out of the one CR LF. One has
  // to go again, or the cases after it would be numbered one line too high.
  for (char& c : crOnly)
    if (c == '\n') c = '\r';
  crOnly.erase(crOnly.find("\r\r  "), 1);  // the CR LF above is one line end
  const CaseFile oldMac(crOnly);
  const auto again = readAll(fromFile(oldMac.path()));
  ASSERT_EQ(again.size(), 5u);
  EXPECT_FALSE(again[0].refused()) << again[0].refusal;
  EXPECT_EQ(again[0].line, 2);
  EXPECT_EQ(again[3].refusal, oldMac.path() + ":6: \"mass\": \"10g\" is not a number");
}

// Each line a good case with one member spoiled: the refusal says what is wrong and where.
TEST(JsonLinesCases, EachFaultOfALineIsNamedForWhatItIs) {
  // The columns expected below follow from the length of standardMembers, 215 characters. Cut
  // short there, the text ends at column 216; after ,\"note\": the value starts at column 224. Any
  // change to standardMembers shifts them.
  const std::string good = standardMembers;
  std::string wide = good;
  // 14 entries and 1100 further members make 1114, above the limit of 1024.
  for (int i = 0; i < 1100; ++i) wide += ",\"c" + std::to_string(i) + "\":0";
  const struct {
    const char* name;
    std::string line;
    std::string refusal;
  } faults[] = {
      {"a key twice", good + ",\"angle\":30}", "angle: given twice"},
      {"NaN", good + ",\"note\":NaN}", "note: NaN and Infinity are not JSON numbers (column 224)"},
      {"Infinity", good + ",\"note\":[-Infinity]}", "note[0]: NaN and Infinity are not JSON numbers"},
      {"bad UTF-8", good + ",\"note\":\"\xC3\x28\"}", "note: not UTF-8"},
      {"out of range", good + ",\"note\":{\"a\":[1e999]}}", "note.a[0]: a number out of range: 1e999"},
      {"cut short", good, "the text ends inside a JSON value (cut short?) (column 216)"},
      {"nested too deep", good + ",\"note\":" + std::string(100, '[') + std::string(100, ']') + "}",
       "note" + [] {
         std::string path;
         // The object is level 1 and the array in note is level 2, so the 64th array is the first
         // at level 65. It lies 63 steps inside note, hence 63 times [0].
         for (int i = 0; i < 63; ++i) path += "[0]";
         return path;
       }() + ": nested deeper than 64 levels"},
      {"too wide", wide + "}", "an object with more than 1024 members"},
      {"a string", "\"case\"", "a JSON string, not an object (one case per line)"},
      {"trailing text", good + "} x", "not JSON (column 218): invalid literal"},
  };
  // A good line goes first, so faults[i] is case i + 1 and stands on line i + 2. The good line
  // also shows that the unspoiled members are accepted.
  std::string text = good + "}\n";
  for (const auto& fault : faults) text += fault.line + "\n";
  const CaseFile file(text);
  const auto cases = readAll(fromFile(file.path(), InputFormat::jsonl));
  ASSERT_EQ(cases.size(), std::size(faults) + 1);
  EXPECT_FALSE(cases[0].refused()) << cases[0].refusal;
  for (std::size_t i = 0; i < std::size(faults); ++i) {
    const std::string start = file.path() + ":" + std::to_string(i + 2) + ": ";
    // Only the start of the refusal is compared, because some rows leave out what follows, such as
    // the column.
    EXPECT_EQ(cases[i + 1].refusal.substr(0, start.size() + faults[i].refusal.size()), start + faults[i].refusal)
        << faults[i].name;
  }
}

// Past a limit the file is refused where it breaks it; nothing grows with the input first.
TEST(CaseInput, LimitsAndUnclosedQuotesAreUsageErrorsNamingTheLine) {
  // Nothing but commas: the line must be refused for its length, as a usage error, before its
  // fields are counted against the header.
  const std::string longLine(maxLineBytes + 10, ',');
  std::string manyColumns = header;
  // With the fourteen entries already in the header, this goes fourteen columns past the limit.
  for (std::size_t i = 0; i < maxObjectMembers; ++i) manyColumns += ",c" + std::to_string(i);
  // An unclosed quote is reported at the line where it opens, not where the reading stopped. In
  // the row with a quoted field past the limit, each line is only about half of maxLineBytes, so
  // no single line is too long, but the field as a whole is. The NUL row has the length of the row
  // before it and yet gets its own message.
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } errors[] = {
      {"a long CSV line", csv({standardRow, longLine}), ":3: a line longer than 1048576 bytes"},
      {"a long JSON line", "{\"a\":\"" + std::string(maxLineBytes, 'x') + "\"}\n",
       ":1: a line longer than 1048576 bytes"},
      {"no line end at all", std::string(maxLineBytes + 1, 'x'), ":1: a line longer than 1048576 bytes"},
      {"NUL bytes (/dev/zero)", std::string(maxLineBytes + 1, '\0'), ": no text (it begins with NUL bytes)"},
      {"an unclosed quote", csv({standardRow, "0,0,45,800,15,21,760,.5,1,.01,7800,0,0,\"1", standardRow}),
       ":3: a quoted field whose closing quote never comes"},
      {"a quoted field past the limit",
       csv({"0,0,45,800,15,21,760,.5,1,.01,7800,0,0,\"1\n" + std::string(maxLineBytes / 2, 'x') + "\n" +
            std::string(maxLineBytes / 2, 'x')}),
       ":2: a quoted field whose closing quote never comes"},
      {"a header too wide", manyColumns + "\n", ":1: a header of more than 1024 columns"},
  };
  for (const auto& error : errors) {
    const CaseFile file(error.bytes);
    try {
      readAll(fromFile(file.path()));
      ADD_FAILURE() << error.name << ": no error";
    } catch (const CaseInputError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, file.path().size() + error.message.size()),
                file.path() + error.message)
          << error.name;
    }
  }
}

// A carried field named as one of the command's own is refused: CSV before any
// case, JSON Lines in the line that holds it.
TEST(CaseInput, ACarriedFieldNamedAsAnOutputFieldIsRefused) {
  const std::string object = standardMembers;
  // The extra name goes before the header text and the x before the row, so status is the first
  // column and the row still has as many fields as the header.
  const CaseFile csvFile("status," + csv({std::string("x,") + standardRow}));
  CaseSource source = fromFile(csvFile.path());
  source.outputNames = {"range", "status"};
  try {
    readAll(source);
    ADD_FAILURE() << "a CSV column named status was taken";
  } catch (const CaseInputError& e) {
    EXPECT_EQ(std::string(e.what()), csvFile.path() + ": column \"status\" is a name of the output's own "
                                                      "fields; rename it to carry it through");
  }
  // The first object carries id, which is not in outputNames, and must pass. Only the second line,
  // with range, is refused, so the clash costs one case and not the file.
  const CaseFile jsonFile(object + ",\"id\":1}\n" + object + ",\"range\":5}\n");
  source = fromFile(jsonFile.path());
  source.outputNames = {"range", "status"};
  const auto cases = readAll(source);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_FALSE(cases[0].refused()) << cases[0].refusal;
  EXPECT_EQ(cases[1].refusal, jsonFile.path() + ":2: member \"range\" is a name of the output's own fields; "
                                                "rename it to carry it through");
}

TEST(CsvCases, ARowOfTooManyFieldsCountsThemAll) {
  // The row has 13 commas of its own, and 5000 more make 5013, thus 5014 fields. That is far
  // beyond the widest header allowed, but a row is only refused, with its full count.
  const auto cases = readFile(csv({std::string(standardRow) + std::string(5000, ',')}));
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_NE(cases[0].refusal.find(":2: 5014 fields where the header has 14"), std::string::npos)
      << cases[0].refusal;
}

TEST(CaseInput, FormatByFirstNonBlankByteOrByInput) {
  const std::string json = std::string(standardMembers) + "}\n";
  // The byte-order mark, the space, the line feed and the tab are passed over before the first
  // byte decides the format. at(0) throws if no case came back, where [0] would be undefined.
  EXPECT_FALSE(readFile("\xEF\xBB\xBF \n\t" + json).at(0).refused());
  EXPECT_FALSE(readFile(json, InputFormat::jsonl).at(0).refused());
  // Read as CSV, the object is a header without the entries' columns.
  EXPECT_THROW(readFile(json, InputFormat::csv), CaseInputError);
  // A first line of JSON that is no object is a JSON Lines file's refused case, not a CSV header.
  for (const char* first : {"[1, 2]", "42", "null", "\"x\""}) {
    // The second line is a good object, to show that the first is refused alone and that the lines
    // after it are still read as JSON.
    const auto cases = readFile(std::string(first) + "\n" + json);
    ASSERT_EQ(cases.size(), 2u) << first;
    EXPECT_NE(cases[0].refusal.find("not an object"), std::string::npos) << cases[0].refusal;
    EXPECT_FALSE(cases[1].refused()) << first;
  }
}

}  // namespace
}  // namespace fragtraj

// The one record writer: every kind of value in CSV and in JSON Lines, absent
// and non-finite values alike in both.
#include "records/record_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


namespace fragtraj {
namespace {

// Each case goes through both writers, so a value's CSV cell and JSON text are checked side by
// side.
TEST(RecordLine, EachValueInBothFormats) {
  const float inf = std::numeric_limits<float>::infinity();
  // The cases keep spans over these two vectors rather than copies, so both must live until the
  // loop has ended.
  const std::vector<FaultRecord> faults{{5, 124, 0}, {5, 197, 12}};
  const std::vector<std::string> rows{"a", "b \"c\""};
  const struct {
    FieldKind kind;
    FieldValue value;
    const char* csv;
    const char* json;
  } cases[] = {
      {FieldKind::single, absent, "", "null"},
      {FieldKind::single, 625.27f, "625.27", "625.27"},
      {FieldKind::single, inf, "inf", "\"inf\""},
      {FieldKind::single, -inf, "-inf", "\"-inf\""},
      {FieldKind::double_, std::nan(""), "nan", "\"nan\""},
      {FieldKind::double_, 0.07, "0.07", "0.07"},
      {FieldKind::whole, 626L, "626", "626"},
      {FieldKind::whole, absent, "", "null"},
      {FieldKind::text, std::string_view("a,b"), "\"a,b\"", "\"a,b\""},
      {FieldKind::text, absent, "", "null"},
      {FieldKind::list, std::span<const FaultRecord>(faults), "5:124:0;5:197:12",
       "[{\"code\":5,\"statement\":124,\"step\":0},{\"code\":5,\"statement\":197,\"step\":12}]"},
      {FieldKind::list, std::span<const FaultRecord>{}, "", "[]"},
      {FieldKind::list, std::span<const std::string>(rows), "\"a\nb \"\"c\"\"\"", "[\"a\",\"b \\\"c\\\"\"]"},
  };
  for (const auto& c : cases) {
    const FieldInfo info{"v", c.kind, ""};
    std::string csv, json;
    RecordLine csvLine(RecordFormat::csv, csv), jsonLine(RecordFormat::jsonl, json);
    for (RecordLine* line : {&csvLine, &jsonLine}) {
      // A known field goes first, so the separator is tested too and an absent value shows in CSV
      // as an empty cell: "1," and the line end.
      line->put({"n", FieldKind::whole, ""}, 1L);
      line->put(info, c.value);
      line->end();
    }
    // The JSON text labels a failure because the CSV text of an absent value or empty list is
    // empty.
    EXPECT_EQ(csv, std::string("1,") + c.csv + "\n") << c.json;
    EXPECT_EQ(json, std::string("{\"n\":1,\"v\":") + c.json + "}\n") << c.json;
  }
}

TEST(RecordLine, CarriedFieldsGoWhereTheTableSays) {
  // The closing 1 places the carried fields after the first entry, giving a, id, odd name, b. The
  // false on b keeps it out of CSV.
  FieldTable<int> table{{{{"a", FieldKind::whole, ""}, [](const int& v) { return FieldValue(long{v}); }},
                         {{"b", FieldKind::text, "", false}, [](const int&) { return FieldValue(std::string_view("x")); }}},
                        1};
  const std::vector<std::string> carried{"id", "odd name"};
  EXPECT_EQ(csvHeader(RecordFormat::csv, table, carried), "a,id,odd name\n");
  EXPECT_EQ(fieldNames(table, carried), (std::vector<std::string>{"a", "id", "odd name", "b"}));
  const auto putCarried = [](RecordLine& line) {
    // The flag tells whether the text is already JSON: with false, 7 becomes the string "7"; with
    // true, [1,2] goes in unquoted. CSV ignores that difference and quotes the second only for its
    // comma.
    line.putCarried("id", "7", false);
    line.putCarried("odd name", "[1,2]", true);
  };
  std::string csv, json;
  RecordLine csvLine(RecordFormat::csv, csv), jsonLine(RecordFormat::jsonl, json);
  csvLine.putAll(table, 3, putCarried);
  csvLine.end();
  jsonLine.putAll(table, 3, putCarried);
  jsonLine.end();
  EXPECT_EQ(csv, "3,7,\"[1,2]\"\n") << "the JSON-only field has no cell";
  EXPECT_EQ(json, "{\"a\":3,\"id\":\"7\",\"odd name\":[1,2],\"b\":\"x\"}\n");
}

TEST(RecordLine, HelpListsWrapAtTheWidth) {
  const std::vector<std::string> names{"range", "y_at_range", "departure_angle", "steps"};
  EXPECT_EQ(wrappedNames(names, 0, 80), "range, y_at_range, departure_angle, steps");
  // The 60 columns already taken count for the first line only: 60 + 18 = 78 fits, and the next
  // name would reach 95. The second line starts from 0, as 60 + 22 would not fit.
  EXPECT_EQ(wrappedNames(names, 60, 80), "range, y_at_range,\ndeparture_angle, steps");
  // "departure_angle, steps" is 22 characters, over the width of 20, so it breaks again.
  EXPECT_EQ(wrappedNames(names, 0, 20), "range, y_at_range,\ndeparture_angle,\nsteps");
}

}  // namespace
}  // namespace fragtraj

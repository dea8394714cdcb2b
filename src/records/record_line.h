// The one writer of records: a command hands it the values of a record's
// fields, in the order of the record's table, and it writes a CSV row or a
// JSON Lines object. An absent value is an empty cell or null; a non-finite
// number is inf, -inf or nan, in JSON as those strings.
#pragma once

#include <string>
#include <string_view>

#include "records/field_table.h"

namespace fragtraj {

enum class RecordFormat { csv, jsonl, text };

class RecordLine {
 public:
  // Appends to OUT; FORMAT is csv or jsonl.
  RecordLine(RecordFormat format, std::string& out);
  // Goes on after BEGUN, the first fields of a row that another line wrote
  // and did not end: rows that share them build them once.
  RecordLine(RecordFormat format, std::string& out, std::string_view begun);

  void put(const FieldInfo& field, const FieldValue& value);
  // A carried-through field: TEXT as given, or (JSON) a JSON value's text when JSON is set.
  void putCarried(std::string_view name, std::string_view text, bool json);
  // A CSV cell holding NAME, for a header row.
  void putName(std::string_view name);
  // CSV: an empty cell for each of TABLE's fields, where a row of one kind
  // leaves the columns of another; JSON: nothing.
  template <typename Source>
  void skip(const FieldTable<Source>& table) {
    if (format_ != RecordFormat::csv) return;
    for (const Field<Source>& field : table.fields)
      if (field.info.csv) emptyCell();
  }
  // TABLE's fields of SOURCE; PUT_CARRIED(*this) writes the carried fields in their place.
  template <typename Source, typename PutCarried>
  void putAll(const FieldTable<Source>& table, const Source& source, PutCarried putCarried) {
    for (std::size_t i = 0; i <= table.fields.size(); ++i) {
      if (i == table.carriedAt) putCarried(*this);
      if (i == table.fields.size()) break;
      const Field<Source>& field = table.fields[i];
      if (field.info.csv || format_ != RecordFormat::csv) put(field.info, field.value(source));
    }
  }
  template <typename Source>
  void putAll(const FieldTable<Source>& table, const Source& source) {
    putAll(table, source, [](RecordLine&) {});
  }
  // Ends the row or the object with its line end.
  void end();

 private:
  void separate();
  void emptyCell() {
    if (!first_) out_ += ',';
    first_ = false;
  }

  RecordFormat format_;
  std::string& out_;
  bool first_ = true;
};

// The CSV header row of TABLE with CARRIED in their place; empty for JSON Lines.
template <typename Source>
std::string csvHeader(RecordFormat format, const FieldTable<Source>& table,
                      std::span<const std::string> carried = {}) {
  std::string out;
  if (format != RecordFormat::csv) return out;
  RecordLine line(format, out);
  for (const std::string& name : fieldNames(table, carried, true)) line.putName(name);
  line.end();
  return out;
}

}  // namespace fragtraj

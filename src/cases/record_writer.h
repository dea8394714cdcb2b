// Records out: one case's carried fields, its entries as given and its
// results, as a CSV row, a JSON Lines object or the report's nine rows. Texts
// only; no output stream here, so a command can build records on any thread
// and write them in order.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cases/case_reader.h"
#include "model/run_case.h"
#include "records/case_fields.h"
#include "records/number_text.h"
#include "records/record_line.h"

namespace fragtraj {

// "NAME": for NAME one of our own field names (letters, digits, underscores).
void appendJsonKey(std::string& out, std::string_view name);
// "NAME":VALUE and a comma: a number as appendJsonNumber writes it, a whole
// number in digits, a text as a JSON string.
template <typename Value>
void appendJsonMember(std::string& out, std::string_view name, const Value& value) {
  appendJsonKey(out, name);
  if constexpr (std::is_floating_point_v<Value>) {
    appendJsonNumber(out, value);
  } else if constexpr (std::is_integral_v<Value>) {
    appendNumber(out, static_cast<long>(value));
  } else {
    appendJsonString(out, value);
  }
  out += ',';
}

class RecordWriter {
 public:
  // CARRIED: the names of the carried fields (the CSV columns before the entries).
  RecordWriter(RecordFormat format, std::vector<std::string> carried);

  RecordFormat format() const { return format_; }
  // The CSV header row of the case record; empty for the other formats.
  std::string header() const;
  // Appends the case record of C; OUTCOME is null for a refused case.
  void append(std::string& out, const Case& c, const RunOutcome* outcome) const;

  // The header and a record of any record type TABLE, the carried fields those of C.
  template <typename Source>
  std::string header(const FieldTable<Source>& table) const {
    return csvHeader(format_, table, carried_);
  }
  template <typename Source>
  void append(std::string& out, const FieldTable<Source>& table, const Source& source,
              const Case& c) const {
    RecordLine line(format_, out);
    line.putAll(table, source, [&](RecordLine& l) { putCarried(l, c); });
    line.end();
  }
  // C's carried fields: in CSV the columns named in the header, in JSON its own.
  void putCarried(RecordLine& line, const Case& c) const;

  // Pieces for commands whose rows hold more than a record (each CSV piece
  // ends with a comma; each JSON piece is members followed by a comma).
  void appendCarriedCsv(std::string& out, const Case& c) const;
  void appendCarriedJson(std::string& out, const Case& c) const;
  static void appendHeaderCsv(std::string& out, const std::vector<std::string>& names);
  void appendCarriedHeaderCsv(std::string& out) const { appendHeaderCsv(out, carried_); }
  static void appendEntryHeaderCsv(std::string& out);
  static void appendResultHeaderCsv(std::string& out);  // without a final comma
  static void appendEntriesCsv(std::string& out, const Case& c);
  // The result fields, no final comma. With no OUTCOME they are empty (null
  // in JSON) and the status is NO_RUN_STATUS (empty: none, null in JSON).
  static void appendResultsCsv(std::string& out, const RunOutcome* outcome,
                               std::string_view noRunStatus = "refused");
  static void appendEntriesJson(std::string& out, const Case& c);
  static void appendResultsJson(std::string& out, const RunOutcome* outcome,
                                std::string_view noRunStatus = "refused");
  static void appendReportJson(std::string& out, const RunOutcome* outcome);   // "report":[...]
  static void appendReportText(std::string& out, const Case& c, const RunOutcome* outcome);

 private:
  RecordFormat format_;
  std::vector<std::string> carried_;
};

}  // namespace fragtraj

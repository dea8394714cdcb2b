// Records out: one case's entries as given and its results, as a CSV row, a
// JSON Lines object or the report's nine rows. Texts only; no output stream
// here, so a command can build records on any thread and write them in order.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cases/case_reader.h"
#include "model/run_case.h"

namespace fragtraj {

enum class RecordFormat { csv, jsonl, text };

// The result fields after the entries, in their order.
inline constexpr std::array<std::string_view, 13> resultFieldNames{
    "range",         "y_at_range", "departure_angle", "time_of_flight",        "terminal_speed",
    "terminal_angle", "deflection", "vertex_x",       "vertex_y", "ballistic_coefficient",
    "steps",         "status",     "faults"};

// The shortest decimal that reads back to VALUE; inf, -inf and nan otherwise.
void appendNumber(std::string& out, float value);
void appendNumber(std::string& out, double value);
// The same as a text of its own.
std::string shortestText(float value);
std::string shortestText(double value);
// A text the form's checker (checkEntry) reads back to VALUE bit for bit:
// the shortest decimal when the checker takes it, else the same digits in the
// checker's scientific form (no leading zero in the exponent), else those
// digits as a whole number with an exponent (it takes at most eight digits
// with a fraction). For an entry that `fragtraj batch` must rerun as it ran.
std::string entryText(float value);
// A whole number in decimal digits.
void appendNumber(std::string& out, long value);
// One CSV field, quoted when it holds a comma, a quote, a line end or a
// leading or trailing blank (RFC 4180: quotes doubled).
void appendCsvField(std::string& out, std::string_view text);
// A JSON string, escaped by nlohmann-json.
void appendJsonString(std::string& out, std::string_view text);
// A number as a JSON value: non-finite values as the strings "inf", "-inf", "nan".
void appendJsonNumber(std::string& out, float value);
void appendJsonNumber(std::string& out, double value);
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
  // The CSV header row; empty for the other formats.
  std::string header() const;
  // Appends the record of C; OUTCOME is null for a refused case.
  void append(std::string& out, const Case& c, const RunOutcome* outcome) const;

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

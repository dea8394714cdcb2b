// Records out: one case's carried fields, its entries as given and its
// results, as a CSV row, a JSON Lines object or the report's nine rows. Texts
// only; no output stream here, so a command can build records on any thread
// and write them in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cases/case_reader.h"
#include "model/run_case.h"
#include "cases/case_fields.h"
#include "base/number_text.h"
#include "records/record_line.h"

namespace fragtraj {

class RecordWriter {
 public:
  // CARRIED: the names of the carried fields (the CSV columns before the entries).
  RecordWriter(RecordFormat format, std::vector<std::string> carried);

  RecordFormat format() const { return format_; }
  const std::vector<std::string>& carried() const { return carried_; }
  // The CSV header row of the case record; empty for the other formats.
  std::string header() const;
  // Appends the case record of C; RESULT holds no run for a refused case.
  void append(std::string& out, const Case& c, const CaseResult& result) const;
  // The same for the calculator's run OUTCOME; null for a refused case.
  void append(std::string& out, const Case& c, const RunOutcome* outcome) const {
    append(out, c, CaseResult{outcome});
  }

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

  // The report's nine rows, for --format text.
  static void appendReportText(std::string& out, const Case& c, const CaseResult& result);

 private:
  RecordFormat format_;
  std::vector<std::string> carried_;
};

}  // namespace fragtraj

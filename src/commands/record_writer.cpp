// Case records through the one record writer, and the report's rows as text.
#include "commands/record_writer.h"

#include "base/entry_check.h"

namespace fragtraj {

// Builds each record by appending to the caller's string, so the writer keeps no state between
// cases. Text format goes to appendReportText(); the others go through the field table, with
// putCarried() adding the case's own fields. The names given here fix the CSV columns, while JSON
// Lines uses each case's names.
RecordWriter::RecordWriter(RecordFormat format, std::vector<std::string> carried)
    : format_(format), carried_(std::move(carried)) {}

std::string RecordWriter::header() const { return header(caseRecordFields()); }

void RecordWriter::putCarried(RecordLine& line, const Case& c) const {
  if (format_ == RecordFormat::jsonl) {
    if (!c.carriedNames) return;
    const auto& names = *c.carriedNames;
    for (std::size_t i = 0; i < names.size() && i < c.carried.size(); ++i)
      line.putCarried(names[i], c.carried[i].text, c.carried[i].json);
    return;
  }
  // One comparison of the whole name list lets matching cases be read by position, without a
  // search for each column.
  const bool sameNames = c.carriedNames && *c.carriedNames == carried_;
  for (std::size_t column = 0; column < carried_.size(); ++column) {
    // Stays empty when the case lacks this column, so the row keeps its width. With columns
    // id,site and a case that has only site, id is written empty.
    std::string_view text;
    if (sameNames) {
      text = c.carried[column].text;
    } else if (c.carriedNames) {
      // A JSON Lines object with other members than the first: by name.
      const auto& names = *c.carriedNames;
      // The first of any repeated names wins.
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == carried_[column]) {
          text = c.carried[i].text;
          break;
        }
    }
    line.putCarried(carried_[column], text, false);
  }
}

namespace {

void appendRows(std::string& out, const std::array<std::string, reportRowCount>& rows) {
  for (const std::string& row : rows) {
    out += row;
    out += '\n';
  }
}

// The rows alone read as an answer; a run the check does not find ok is not one.
void appendCheck(std::string& out, const RunCheck& check) {
  if (check.status == CheckStatus::ok) return;
  out += "(check: ";
  out += checkStatusName(check.status);
  out += ": ";
  out += printableText(check.notes);
  out += ")\n";
}

}  // namespace

void RecordWriter::appendReportText(std::string& out, const Case& c, const CaseResult& result) {
  // A blank line parts the reports; case 1 has none before it.
  if (c.number > 1) out += '\n';
  // Looked at before outcome, so an accurate result is not taken for a refusal when outcome is
  // null.
  if (const flight::AccurateOutcome* accurate = result.accurate) {
    // A run that has not landed gives no rows, only the check's line when its status is not ok.
    if (accurate->landed) appendRows(out, accurate->report);
    appendCheck(out, accurate->check);
  } else if (result.outcome == nullptr) {
    out += "(refused: ";
    out += printableText(c.refusal);
    out += ")\n";
  } else if (result.outcome->status == RunStatus::stopped) {
    out += "(stopped: a fault was answered No)\n";
  } else {
    appendRows(out, result.outcome->report);
    appendCheck(out, result.outcome->check);
  }
}

void RecordWriter::append(std::string& out, const Case& c, const CaseResult& result) const {
  if (format_ == RecordFormat::text) {
    appendReportText(out, c, result);
    return;
  }
  append(out, caseRecordFields(), CaseRecord{&c.texts, result}, c);
}

}  // namespace fragtraj

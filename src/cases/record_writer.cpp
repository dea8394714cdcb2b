// Case records through the one record writer, and the report's rows as text.
#include "cases/record_writer.h"

#include "base/entry_check.h"

namespace fragtraj {

// Turns one case and its outcome into text at the end of the caller's string. The text format goes
// to appendReportText; CSV and JSON Lines go through the field table overload in the header, which
// calls back to putCarried for the carried fields. A null outcome means the case was refused and
// has no results. The writer holds only the format and the carried names, and no method changes
// them.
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
  const bool sameNames = c.carriedNames && *c.carriedNames == carried_;
  // Each header column gets a cell, even when the case lacks that name, so later cells stay under
  // their headings: with columns id and site, a case that carries only site gives an empty id.
  for (std::size_t column = 0; column < carried_.size(); ++column) {
    std::string_view text;
    if (sameNames) {
      text = c.carried[column].text;
    } else if (c.carriedNames) {
      // A JSON Lines object with other members than the first: by name.
      const auto& names = *c.carriedNames;
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == carried_[column]) {
          text = c.carried[i].text;
          break;
        }
    }
    line.putCarried(carried_[column], text, false);
  }
}

void RecordWriter::appendReportText(std::string& out, const Case& c, const RunOutcome* outcome) {
  if (c.number > 1) out += '\n';
  if (outcome == nullptr) {
    out += "(refused: ";
    out += printableText(c.refusal);
    out += ")\n";
  } else if (outcome->status == RunStatus::stopped) {
    out += "(stopped: a fault was answered No)\n";
  } else {
    for (const std::string& row : outcome->report) {
      out += row;
      out += '\n';
    }
    // The rows alone read as an answer; a run the check does not find ok is not one.
    if (outcome->check.status != CheckStatus::ok) {
      out += "(check: ";
      out += checkStatusName(outcome->check.status);
      out += ": ";
      out += printableText(outcome->check.notes);
      out += ")\n";
    }
  }
}

void RecordWriter::append(std::string& out, const Case& c, const RunOutcome* outcome) const {
  if (format_ == RecordFormat::text) {
    appendReportText(out, c, outcome);
    return;
  }
  append(out, caseRecordFields(), CaseRecord{&c.texts, {outcome}}, c);
}

}  // namespace fragtraj

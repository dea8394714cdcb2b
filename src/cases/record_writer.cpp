// Case records through the one record writer; the pieces below it are for
// the commands whose rows are not yet built from their tables.
#include "cases/record_writer.h"

#include "console/entry_check.h"

namespace fragtraj {
namespace {

void appendLong(std::string& out, long value) { appendNumber(out, value); }

// VISIT(name, value) for the results that are numbers, in output order
// (each in its own precision: the deflection is a double).
template <typename Visit>
void forEachResultValue(const ResultValues& v, Visit visit) {
  const auto name = [](std::size_t i) { return caseResultFields().fields[i].spec.name; };
  visit(name(0), v.range);
  visit(name(1), v.yAtRange);
  visit(name(2), v.departureAngle);
  visit(name(3), v.timeOfFlight);
  visit(name(4), v.terminalSpeed);
  visit(name(5), v.terminalAngle);
  visit(name(6), v.deflection);
  visit(name(7), v.vertexX);
  visit(name(8), v.vertexY);
  visit(name(9), v.ballisticCoefficient);
}
constexpr std::size_t resultValueCount = 10;  // before steps, status and faults

void appendFaultsCsv(std::string& out, const std::vector<FaultRecord>& faults) {
  // Digits, colons and semicolons: never quoted.
  for (std::size_t i = 0; i < faults.size(); ++i) {
    if (i > 0) out += ';';
    appendLong(out, faults[i].code);
    out += ':';
    appendLong(out, faults[i].statement);
    out += ':';
    appendLong(out, faults[i].step);
  }
}

bool hasResults(const RunOutcome* outcome) {
  return outcome != nullptr && outcome->status != RunStatus::stopped;
}

}  // namespace

void appendJsonKey(std::string& out, std::string_view name) {
  out += '"';
  out += name;
  out += "\":";
}

RecordWriter::RecordWriter(RecordFormat format, std::vector<std::string> carried)
    : format_(format), carried_(std::move(carried)) {}

void RecordWriter::appendHeaderCsv(std::string& out, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    appendCsvField(out, name);
    out += ',';
  }
}

void RecordWriter::appendEntryHeaderCsv(std::string& out) {
  for (const std::string_view name : entryNames) {
    out += name;
    out += ',';
  }
}

void RecordWriter::appendResultHeaderCsv(std::string& out) {
  const std::vector<std::string> names = fieldNames(caseResultFields(), {}, true);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    out += names[i];
  }
}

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

void RecordWriter::appendCarriedCsv(std::string& out, const Case& c) const {
  const bool sameNames = c.carriedNames && *c.carriedNames == carried_;
  for (std::size_t column = 0; column < carried_.size(); ++column) {
    if (sameNames) {
      appendCsvField(out, c.carried[column].text);
    } else if (c.carriedNames) {
      // A JSON Lines object with other members than the first: by name.
      const auto& names = *c.carriedNames;
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == carried_[column]) {
          appendCsvField(out, c.carried[i].text);
          break;
        }
      }
    }
    out += ',';
  }
}

void RecordWriter::appendCarriedJson(std::string& out, const Case& c) const {
  if (!c.carriedNames) return;
  const auto& names = *c.carriedNames;
  for (std::size_t i = 0; i < names.size() && i < c.carried.size(); ++i) {
    appendJsonString(out, names[i]);
    out += ':';
    if (c.carried[i].json) {
      out += c.carried[i].text;
    } else {
      appendJsonString(out, c.carried[i].text);
    }
    out += ',';
  }
}

void RecordWriter::appendEntriesCsv(std::string& out, const Case& c) {
  for (const std::string& text : c.texts) {
    appendCsvField(out, text);
    out += ',';
  }
}

void RecordWriter::appendEntriesJson(std::string& out, const Case& c) {
  for (std::size_t entry = 0; entry < entryCount; ++entry) {
    out += '"';
    out += entryNames[entry];
    out += "\":";
    appendJsonString(out, c.texts[entry]);
    out += ',';
  }
}

void RecordWriter::appendResultsCsv(std::string& out, const RunOutcome* outcome,
                                    std::string_view noRunStatus) {
  if (hasResults(outcome)) {
    forEachResultValue(outcome->values, [&](std::string_view, auto value) {
      appendNumber(out, value);
      out += ',';
    });
  } else {
    out.append(resultValueCount, ',');
  }
  if (outcome != nullptr) appendLong(out, outcome->steps);
  out += ',';
  out += outcome != nullptr ? statusName(outcome->status) : noRunStatus;
  out += ',';
  if (outcome != nullptr) appendFaultsCsv(out, outcome->faults);
}

void RecordWriter::appendResultsJson(std::string& out, const RunOutcome* outcome,
                                     std::string_view noRunStatus) {
  const bool results = hasResults(outcome);
  forEachResultValue(results ? outcome->values : ResultValues{},
                     [&](std::string_view name, auto value) {
                       appendJsonKey(out, name);
                       if (results) {
                         appendJsonNumber(out, value);
                       } else {
                         out += "null";
                       }
                       out += ',';
                     });
  appendJsonKey(out, "steps");
  if (outcome != nullptr) {
    appendLong(out, outcome->steps);
  } else {
    out += "null";
  }
  out += ',';
  appendJsonKey(out, "status");
  const std::string_view status = outcome != nullptr ? statusName(outcome->status) : noRunStatus;
  if (status.empty()) {
    out += "null";  // no run to give a status
  } else {
    out += '"';
    out += status;
    out += '"';
  }
  out += ",\"faults\":[";
  if (outcome != nullptr) {
    for (std::size_t i = 0; i < outcome->faults.size(); ++i) {
      const FaultRecord& fault = outcome->faults[i];
      if (i > 0) out += ',';
      out += "{\"code\":";
      appendLong(out, fault.code);
      out += ",\"statement\":";
      appendLong(out, fault.statement);
      out += ",\"step\":";
      appendLong(out, fault.step);
      out += '}';
    }
  }
  out += ']';
}

void RecordWriter::appendReportJson(std::string& out, const RunOutcome* outcome) {
  out += "\"report\":[";
  if (hasResults(outcome)) {
    for (std::size_t row = 0; row < outcome->report.size(); ++row) {
      if (row > 0) out += ',';
      appendJsonString(out, outcome->report[row]);
    }
  }
  out += ']';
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

// Record texts. Numbers are written in their own precision as the shortest
// decimal that reads back to the same value (std::to_chars), so a record
// holds the results exactly, not the report's rounding of them.
#include "cases/record_writer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "console/entry_check.h"

namespace fragtraj {
namespace {

template <typename Number>
void appendShortest(std::string& out, Number value) {
  if (std::isnan(value)) {
    out += "nan";  // no sign: a NaN's sign bit says nothing about the run
    return;
  }
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

template <typename Number>
void appendJsonShortest(std::string& out, Number value) {
  if (std::isfinite(value)) {
    appendShortest(out, value);
  } else {
    out += '"';
    appendShortest(out, value);
    out += '"';
  }
}

bool readsBack(const std::string& text, float value) {
  const EntryCheck check = checkEntry(text);
  return check.accepted && std::bit_cast<std::uint32_t>(check.value) == std::bit_cast<std::uint32_t>(value);
}

// The shortest scientific form as to_chars writes it: "2.4768211e-05".
std::string scientificText(float value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  return std::string(buffer, end);
}

// The same with the exponent as the checker takes it: "2.4768211E-5".
std::string scientificForm(float value) {
  const std::string scientific = scientificText(value);
  const std::size_t e = scientific.find('e');
  return scientific.substr(0, e) + "E" + std::to_string(std::stol(scientific.substr(e + 1)));
}

// "d.ddde±x" → "dddd" "E" exponent with no leading zero: value = digits × 10^exponent.
std::string wholeDigitsForm(float value) {
  const std::string scientific = scientificText(value);
  const std::size_t e = scientific.find('e');
  std::string mantissa = scientific.substr(0, e);
  long exponent = std::stol(scientific.substr(e + 1));
  const std::size_t point = mantissa.find('.');
  if (point != std::string::npos) {
    exponent -= static_cast<long>(mantissa.size() - point - 1);
    mantissa.erase(point, 1);
  }
  return exponent == 0 ? mantissa : mantissa + "E" + std::to_string(exponent);
}

void appendLong(std::string& out, long value) {
  char text[24];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

// VISIT(name, value) for the results that are numbers, in output order
// (each in its own precision: the deflection is a double).
template <typename Visit>
void forEachResultValue(const ResultValues& v, Visit visit) {
  const auto name = [](std::size_t i) { return resultFieldNames[i]; };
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

void appendNumber(std::string& out, float value) { appendShortest(out, value); }
void appendNumber(std::string& out, double value) { appendShortest(out, value); }
void appendNumber(std::string& out, long value) { appendLong(out, value); }

std::string shortestText(float value) {
  std::string text;
  appendShortest(text, value);
  return text;
}

std::string shortestText(double value) {
  std::string text;
  appendShortest(text, value);
  return text;
}

std::string entryText(float value) {
  if (std::isinf(value)) {
    // The nearest single to this text overflows, as the checker lets it.
    const std::string text = value < 0 ? "-3.4028236E38" : "3.4028236E38";
    if (readsBack(text, value)) return text;
  }
  // Most values take the first form: the others are built only when needed.
  using Form = std::string (*)(float);
  for (const Form form : {Form{shortestText}, Form{scientificForm}, Form{wholeDigitsForm}})
    if (std::string text = form(value); readsBack(text, value)) return text;
  throw std::logic_error("no entry text reads back to " + shortestText(value));
}
void appendJsonNumber(std::string& out, float value) { appendJsonShortest(out, value); }
void appendJsonNumber(std::string& out, double value) { appendJsonShortest(out, value); }

void appendCsvField(std::string& out, std::string_view text) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                                         text.front() == '\t' || text.back() == '\t'));
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendJsonKey(std::string& out, std::string_view name) {
  out += '"';
  out += name;
  out += "\":";
}

void appendJsonString(std::string& out, std::string_view text) {
  // Invalid UTF-8 in a carried field is written as U+FFFD rather than refused.
  out += nlohmann::json(std::string(text)).dump(-1, ' ', false,
                                                nlohmann::json::error_handler_t::replace);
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
  for (std::size_t i = 0; i < resultFieldNames.size(); ++i) {
    if (i > 0) out += ',';
    out += resultFieldNames[i];
  }
}

std::string RecordWriter::header() const {
  if (format_ != RecordFormat::csv) return {};
  std::string out;
  appendCarriedHeaderCsv(out);
  appendEntryHeaderCsv(out);
  appendResultHeaderCsv(out);
  out += '\n';
  return out;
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
  switch (format_) {
    case RecordFormat::csv:
      appendCarriedCsv(out, c);
      appendEntriesCsv(out, c);
      appendResultsCsv(out, outcome);
      out += '\n';
      break;
    case RecordFormat::jsonl:
      out += '{';
      appendCarriedJson(out, c);
      appendEntriesJson(out, c);
      appendResultsJson(out, outcome);
      out += ',';
      appendReportJson(out, outcome);
      out += "}\n";
      break;
    case RecordFormat::text:
      appendReportText(out, c, outcome);
      break;
  }
}

}  // namespace fragtraj

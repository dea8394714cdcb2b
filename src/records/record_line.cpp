// Values to bytes, in one place for every record of every command.
#include "records/record_line.h"

#include "base/number_text.h"

namespace fragtraj {
namespace {

// Faults in CSV: code:statement:step, apart by semicolons (never quoted).
void appendFaultsCsv(std::string& out, std::span<const FaultRecord> faults) {
  for (std::size_t i = 0; i < faults.size(); ++i) {
    if (i > 0) out += ';';
    appendNumber(out, static_cast<long>(faults[i].code));
    out += ':';
    appendNumber(out, static_cast<long>(faults[i].statement));
    out += ':';
    appendNumber(out, faults[i].step);
  }
}

// No faults gives [] here, where the CSV form leaves the cell empty. A fault with code 11,
// statement 22 and step 3 is {"code":11,"statement":22,"step":3} here and 11:22:3 in CSV.
void appendFaultsJson(std::string& out, std::span<const FaultRecord> faults) {
  out += '[';
  for (std::size_t i = 0; i < faults.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"code\":";
    appendNumber(out, static_cast<long>(faults[i].code));
    out += ",\"statement\":";
    appendNumber(out, static_cast<long>(faults[i].statement));
    out += ",\"step\":";
    appendNumber(out, faults[i].step);
    out += '}';
  }
  out += ']';
}

// Visitor that put applies to a FieldValue once the comma is written; an absent value appends
// nothing, so the cell stays empty between its commas.
struct CsvCell {
  std::string& out;
  void operator()(std::monostate) const {}
  void operator()(float v) const { appendNumber(out, v); }
  void operator()(double v) const { appendNumber(out, v); }
  void operator()(long v) const { appendNumber(out, v); }
  void operator()(std::string_view v) const { appendCsvField(out, v); }
  void operator()(std::span<const std::string> texts) const {
    std::string joined;
    // The newline goes before each text but the first, so the list stays one cell with no trailing
    // break.
    for (std::size_t i = 0; i < texts.size(); ++i) joined += (i > 0 ? "\n" : "") + texts[i];
    appendCsvField(out, joined);
  }
  void operator()(std::span<const FaultRecord> faults) const { appendFaultsCsv(out, faults); }
};

struct JsonValue {
  std::string& out;
  void operator()(std::monostate) const { out += "null"; }
  // Floating values need the JSON form because inf and nan have no JSON number; a long is always
  // finite and goes out plain.
  void operator()(float v) const { appendJsonNumber(out, v); }
  void operator()(double v) const { appendJsonNumber(out, v); }
  void operator()(long v) const { appendNumber(out, v); }
  void operator()(std::string_view v) const { appendJsonString(out, v); }
  void operator()(std::span<const std::string> texts) const {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) out += ',';
      appendJsonString(out, texts[i]);
    }
    out += ']';
  }
  void operator()(std::span<const FaultRecord> faults) const { appendFaultsJson(out, faults); }
};

}  // namespace

RecordLine::RecordLine(RecordFormat format, std::string& out) : format_(format), out_(out) {
  if (format_ == RecordFormat::jsonl) out_ += '{';
}

RecordLine::RecordLine(RecordFormat format, std::string& out, std::string_view begun)
    : format_(format), out_(out) {
  // No brace is added here, so for JSON BEGUN must bring its own.
  out_ += begun;
  // After {"a":1 the next field needs a comma; after a lone brace it does not.
  first_ = begun.empty() || begun == "{";
}

// A flag decides, not the text: OUT may already hold earlier rows, and an empty first cell leaves
// no bytes, yet a 5 after it must give ,5.
void RecordLine::separate() {
  if (!first_) out_ += ',';
  first_ = false;
}

void RecordLine::put(const FieldInfo& field, const FieldValue& value) {
  separate();
  if (format_ == RecordFormat::csv) {
    std::visit(CsvCell{out_}, value);
    return;
  }
  // Our own names are letters, digits and underscores: no escaping.
  out_ += '"';
  out_ += field.name;
  out_ += "\":";
  std::visit(JsonValue{out_}, value);
}

void RecordLine::putCarried(std::string_view name, std::string_view text, bool json) {
  separate();
  if (format_ == RecordFormat::csv) {
    appendCsvField(out_, text);
    return;
  }
  // Unlike the names in put, a carried name may hold characters that need escaping.
  appendJsonString(out_, name);
  out_ += ':';
  if (json) {
    // Goes in unescaped, so it must be one complete JSON value or the whole object is broken.
    out_ += text;
  } else {
    appendJsonString(out_, text);
  }
}

void RecordLine::putName(std::string_view name) {
  separate();
  appendCsvField(out_, name);
}

// The first-field flag is not reset, so each row needs a new RecordLine.
void RecordLine::end() { out_ += format_ == RecordFormat::jsonl ? "}\n" : "\n"; }

}  // namespace fragtraj

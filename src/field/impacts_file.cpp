// CSV rows of flown fragments. Entry texts are checked against the form's
// checker as they are written: a row that would not rerun is a bug, not data.
#include "field/impacts_file.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "cases/record_writer.h"
#include "console/entry_check.h"
#include "model/run_case.h"

namespace fragtraj::field {
namespace {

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

}  // namespace

std::string entryText(float value) {
  if (std::isinf(value)) {
    // The nearest single to this text overflows, as the checker lets it.
    const std::string text = value < 0 ? "-3.4028236E38" : "3.4028236E38";
    if (readsBack(text, value)) return text;
  }
  for (const std::string& text : {shortestText(value), scientificForm(value), wholeDigitsForm(value)})
    if (readsBack(text, value)) return text;
  throw std::logic_error("no entry text reads back to " + shortestText(value));
}

ImpactsCsv::ImpactsCsv(std::ostream& out) : out_(out) {
  out_ << "fragment";
  for (const std::string_view name : entryNames) out_ << ',' << name;
  out_ << ",azimuth,outcome,faulted,result_range,result_deflection,result_terminal_speed,"
          "east,north,distance,bearing,energy,hazardous\n";
}

void ImpactsCsv::take(std::span<const FlownFragment> fragments) {
  std::string rows;
  for (const FlownFragment& f : fragments) {
    const Impact& i = f.impact;
    rows += std::to_string(f.draw.index);
    for (const float entry : f.draw.entries) {
      rows += ',';
      rows += entryText(entry);
    }
    rows += ',';
    appendNumber(rows, f.draw.azimuthDeg);
    rows += ',';
    rows += statusName(i.status);
    rows += i.faulted ? ",1" : ",0";
    rows += ',';
    appendNumber(rows, i.range);
    rows += ',';
    appendNumber(rows, i.deflection);
    rows += ',';
    appendNumber(rows, i.terminalSpeed);
    if (i.status == RunStatus::landed) {
      for (const double value : {i.east, i.north, i.distance, i.bearingDeg, i.energyJ}) {
        rows += ',';
        appendNumber(rows, value);
      }
      rows += i.hazardous ? ",1\n" : ",0\n";
    } else {
      rows += ",,,,,,0\n";
    }
  }
  out_ << rows;
}

}  // namespace fragtraj::field

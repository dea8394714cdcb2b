// Numbers are written in their own precision as the shortest decimal that
// reads back to the same value (std::to_chars), so a record holds the results
// exactly, not the report's rounding of them.
#include "base/number_text.h"

#include <cstdio>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/entry_check.h"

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

std::string fixedText(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string significantText(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

std::string groupedText(double value) {
  const std::string plain = fixedText(value, value == std::round(value) ? 0 : 1);
  const std::size_t first = plain.find_first_of("0123456789");
  if (first == std::string::npos) return plain;  // inf, nan
  const std::size_t end = std::min(plain.find('.'), plain.size());
  std::string grouped = plain.substr(0, first);
  for (std::size_t i = first; i < end; ++i) {
    if (i > first && (end - i) % 3 == 0) grouped += "\u202F";
    grouped += plain[i];
  }
  return grouped + plain.substr(end);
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

void appendJsonString(std::string& out, std::string_view text) {
  // Invalid UTF-8 in a carried field is written as U+FFFD rather than refused.
  out += nlohmann::json(std::string(text)).dump(-1, ' ', false,
                                                nlohmann::json::error_handler_t::replace);
}

}  // namespace fragtraj

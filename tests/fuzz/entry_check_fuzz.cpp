// Feeds arbitrary bytes to the typed-number check and holds what it accepts to
// a second, plainer reading of the text. No screen or keyboard code here.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/entry_check.h"

namespace {

using fragtraj::checkEntry;

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "entry_check_fuzz: %s for \"%.*s\"\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

void require(bool holds, const char* what, std::string_view text) {
  if (!holds) fail(what, text);
}

// An accepted text has no comma, and a quote only as its first byte and,
// closing, as its last: strip those quotes to get the number itself.
std::string_view valueTextOf(std::string_view typed) {
  require(typed.find(',') == std::string_view::npos, "accepted a comma", typed);
  if (typed.empty() || typed.front() != '"') {
    require(typed.find('"') == std::string_view::npos, "accepted an inner quote", typed);
    return typed;
  }
  std::string_view inside = typed.substr(1);
  if (!inside.empty() && inside.back() == '"') inside.remove_suffix(1);
  require(inside.find('"') == std::string_view::npos, "accepted a third quote", typed);
  return inside;
}

// &H or &O digits: their number through strtoull, rounded to a single by the
// same conversion any unsigned 64-bit number takes.
void checkBased(std::string_view typed, std::string_view text, float value) {
  if (text.size() == 1) {
    require(std::bit_cast<std::uint32_t>(value) == 0, "& alone is not +0", typed);
    return;
  }
  const bool hex = text[1] == 'H' || text[1] == 'h';
  require(hex || text[1] == 'O' || text[1] == 'o', "accepted another based letter", typed);
  require(text.size() <= (hex ? 18u : 24u), "accepted a too long based form", typed);
  const std::string digits(text.substr(2));
  const char* allowed = hex ? "0123456789ABCDEFabcdef" : "01234567";
  require(digits.find_first_not_of(allowed) == std::string::npos, "accepted a bad digit", typed);
  const std::uint64_t number =
      digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, hex ? 16 : 8);
  const float expected = static_cast<float>(number);
  require(std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(expected),
          "based value differs", typed);
}

// Digits of the whole-number part, after an optional minus.
std::size_t wholeDigits(std::string_view text) {
  std::size_t from = !text.empty() && text.front() == '-' ? 1 : 0;
  std::size_t n = 0;
  while (from + n < text.size() && text[from + n] >= '0' && text[from + n] <= '9') ++n;
  return n;
}

// Only decimal characters, so strtof (correctly rounded in glibc) reads exactly
// the leading part that is a number; nothing read gives +0.
void checkDecimal(std::string_view typed, std::string_view text, float value) {
  const std::string number(text);
  require(number.find_first_not_of("0123456789.-+Ee") == std::string::npos,
          "accepted a non-decimal byte", typed);
  const float expected = std::strtof(number.c_str(), nullptr);
  require(std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(expected),
          "decimal value differs from strtof", typed);
  const std::size_t mantissaEnd = number.find_first_of("Ee");
  const bool nonZero =
      number.substr(0, mantissaEnd).find_first_of("123456789") != std::string::npos;
  require(!nonZero || value != 0.0f, "a non-zero number stored as 0", typed);
}

// Dropping the last byte of an accepted text leaves an accepted text, so every
// number can be typed byte by byte. The one exception: a whole number too long
// on its own, brought into range by a negative exponent.
void checkPrefix(std::string_view typed, std::string_view text) {
  if (typed.empty()) return;
  const bool longWholeNumber = !text.empty() && text.front() != '&' && wholeDigits(text) >= 39 &&
                               (text.find("E-") != std::string_view::npos ||
                                text.find("e-") != std::string_view::npos);
  if (longWholeNumber) return;
  require(checkEntry(typed.substr(0, typed.size() - 1)).accepted, "a prefix is refused", typed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  const fragtraj::EntryCheck check = checkEntry(typed);
  require(checkEntry(typed).accepted == check.accepted, "not repeatable", typed);
  if (!check.accepted) {
    require(std::bit_cast<std::uint32_t>(check.value) == 0, "a refused text's value is not +0",
            typed);
    return 0;
  }
  require(!std::isnan(check.value), "accepted a not-a-number", typed);
  const std::string_view text = valueTextOf(typed);
  if (!text.empty() && text.front() == '&') {
    checkBased(typed, text, check.value);
  } else {
    checkDecimal(typed, text, check.value);
  }
  checkPrefix(typed, text);
  return 0;
}

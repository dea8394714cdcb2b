// Checking a typed number: quotes and commas, the based and decimal forms, their
// range and precision, and the value stored. No screen or keyboard code here.
#include "base/entry_check.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace fragtraj {
namespace {

constexpr EntryCheck refused{false, 0.0f};

// Exponents beyond this are out of range whatever the digits; saturating keeps
// the magnitude arithmetic far from overflow for any 255-byte text.
constexpr long exponentCap = 100000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A leading quote opens a quoted value, the next quote closes it and nothing may
// follow; an unclosed quote is a value still being typed. Unquoted, a comma
// means a second value, which an entry does not take.
std::optional<std::string_view> splitValueText(std::string_view typed) {
  if (typed.empty() || typed.front() != '"') {
    if (typed.find(',') != std::string_view::npos) return std::nullopt;
    return typed;
  }
  const std::string_view inside = typed.substr(1);
  const std::size_t close = inside.find('"');
  if (close == std::string_view::npos) return inside;
  if (close + 1 != inside.size()) return std::nullopt;
  return inside.substr(0, close);
}

int hexDigitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// &H with up to 16 hexadecimal digits or &O with up to 22 octal digits: the
// unsigned 64-bit number they spell, rounded to the nearest single.
EntryCheck checkBasedForm(std::string_view text) {
  if (text.size() == 1) return {true, 0.0f};
  const char letter = text[1];
  const bool hex = letter == 'H' || letter == 'h';
  if (!hex && letter != 'O' && letter != 'o') return refused;
  const int radix = hex ? 16 : 8;
  const std::size_t maxLength = hex ? 18 : 24;
  if (text.size() > maxLength) return refused;
  const std::string_view digits = text.substr(2);
  // 22 octal digits spell 66 bits; a leading 0 or 1 keeps the number in 64.
  if (!hex && text.size() == maxLength && digits.front() > '1') return refused;
  std::uint64_t number = 0;
  for (const char c : digits) {
    const int digit = hexDigitValue(c);
    if (digit < 0 || digit >= radix) return refused;
    number = number * radix + static_cast<std::uint64_t>(digit);
  }
  return {true, static_cast<float>(number)};  // round to nearest, ties to even
}

// Reads a decimal text from the left, one part after another.
struct DecimalScanner {
  std::string_view text;
  std::size_t pos = 0;

  bool atEnd() const { return pos == text.size(); }
  bool take(char c) {
    if (atEnd() || text[pos] != c) return false;
    ++pos;
    return true;
  }
  bool takeEither(char upper, char lower) { return take(upper) || take(lower); }
  std::string_view digits() {
    const std::size_t from = pos;
    while (!atEnd() && isDigit(text[pos])) ++pos;
    return text.substr(from, pos - from);
  }
};

// The parts of a decimal text that passed the reading rules.
struct DecimalForm {
  bool negative = false;
  bool leadingZero = false;     // the 0 of "0", "-0" or "0.5": no integer digit
  std::string_view integer;     // integer digits; never starting with 0
  bool point = false;
  std::string_view fraction;    // digits after the point
  std::string_view exponent;    // exponent digits, after the letter and its sign
  bool exponentNegative = false;
  std::size_t mantissaEnd = 0;  // end of the text before the exponent letter

  bool hasNonZeroDigit() const {
    return !integer.empty() || fraction.find_first_not_of('0') != std::string_view::npos;
  }
  bool hasDigit() const { return leadingZero || !integer.empty() || !fraction.empty(); }
};

// The exponent letter needs a non-zero digit before it and a digit right before
// it; its digits have no leading zero. D and d would mean a double: refused.
bool scanExponent(DecimalScanner& scan, DecimalForm& form) {
  if (!scan.takeEither('E', 'e')) return true;
  if (!form.hasNonZeroDigit() || (form.point && form.fraction.empty())) return false;
  if (scan.take('-')) {
    form.exponentNegative = true;
  } else {
    scan.take('+');
  }
  form.exponent = scan.digits();
  return form.exponent.size() <= 1 || form.exponent.front() != '0';
}

// Optional minus, then a lone 0 (alone or before the point) or integer digits,
// an optional point and fraction, an optional exponent; nothing else.
std::optional<DecimalForm> scanDecimal(std::string_view text) {
  DecimalScanner scan{text};
  DecimalForm form;
  form.negative = scan.take('-');
  if (scan.take('0')) {
    form.leadingZero = true;
    if (!scan.atEnd() && text[scan.pos] != '.') return std::nullopt;
  } else {
    form.integer = scan.digits();
  }
  if (scan.take('.')) {
    form.point = true;
    form.fraction = scan.digits();
  }
  form.mantissaEnd = scan.pos;
  if (!scanExponent(scan, form) || !scan.atEnd()) return std::nullopt;
  return form;
}

long exponentValue(const DecimalForm& form) {
  long e = 0;
  for (const char c : form.exponent) e = std::min(e * 10 + (c - '0'), exponentCap);
  return form.exponentNegative ? -e : e;
}

// The significant digits, at most the first seven: the digits without leading zeros.
std::string firstSignificantDigits(std::string_view integer, std::string_view fraction) {
  if (integer.empty()) {
    fraction.remove_prefix(std::min(fraction.find_first_not_of('0'), fraction.size()));
  }
  std::string digits;
  for (const std::string_view part : {integer, fraction}) {
    for (const char c : part) {
      if (digits.size() < 7) digits += c;
    }
  }
  return digits;
}

// Digit by digit: the sign of the first difference, 0 when the digits there are equal.
int compareDigits(const std::string& digits, std::string_view reference) {
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (digits[k] != reference[k]) return digits[k] < reference[k] ? -1 : 1;
  }
  return 0;
}

// Range and precision: at most 43 zeros after the point before a digit, the
// magnitude within 1.401298E-45 .. 3.402823E38 by its digits, and at most eight
// digits in a number with a fraction.
bool magnitudeFits(const DecimalForm& form) {
  // A lone zero after the point adds no digit: 123456789.0 is a whole number.
  const std::string_view fraction = form.fraction == "0" ? std::string_view{} : form.fraction;
  const long I = static_cast<long>(form.integer.size());
  const long F = static_cast<long>(fraction.size());
  const long Z = static_cast<long>(std::min(fraction.find_first_not_of('0'), fraction.size()));
  if (Z > 43) return false;
  if (I == 0 && F == Z) return true;  // the number is zero
  // M digits before the point once the exponent is applied: the value is 0.ddd * 10^M.
  const long M = (I > 0 ? I : -Z) + exponentValue(form);
  const std::string digits = firstSignificantDigits(form.integer, fraction);
  if (M > 39 || (M == 39 && compareDigits(digits, "3402823") > 0)) return false;
  if (F > 0 && (I > 0 ? I + F : F - Z) > 8) return false;
  if (M < -44 || (M == -44 && compareDigits(digits, "1401298") < 0)) return false;
  return true;
}

// The nearest single to the leading part that reads as a decimal number: the
// exponent only when it has digits. from_chars rounds correctly in one step (no
// double on the way, which could round twice) and ignores the locale. A "-"
// with no digit is +0; "-0" is the nearest single to a negative zero, -0.
float decimalValue(std::string_view text, const DecimalForm& form) {
  if (!form.hasDigit()) return 0.0f;
  const std::string_view number = form.exponent.empty() ? text.substr(0, form.mantissaEnd) : text;
  float value = 0.0f;
  const std::from_chars_result result =
      std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Only an overflow: nothing accepted lies below 1E-45, which rounds to the
    // smallest subnormal. It gives an infinity, as every overflow of the run does.
    const float infinity = std::numeric_limits<float>::infinity();
    value = form.negative ? -infinity : infinity;
  }
  return value;
}

EntryCheck checkDecimalForm(std::string_view text) {
  const std::optional<DecimalForm> form = scanDecimal(text);
  if (!form || !magnitudeFits(*form)) return refused;
  return {true, decimalValue(text, *form)};
}

}  // namespace

EntryCheck checkEntry(std::string_view typedText) {
  const std::optional<std::string_view> valueText = splitValueText(typedText);
  if (!valueText) return refused;
  if (valueText->empty()) return {true, 0.0f};
  if (valueText->front() == '&') return checkBasedForm(*valueText);
  return checkDecimalForm(*valueText);
}

}  // namespace fragtraj

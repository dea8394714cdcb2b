// The two number-to-text conversions: the C library's correctly rounded
// conversion gives the digits, this file lays them out. No display code.
#include "base/number_format.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fragtraj {
namespace {

// What tells the 32-bit conversion from the 64-bit one.
struct FormatSettings {
  int significantDigits;   // digits of the first rounding
  bool nineFallsBack;      // a last digit of 9 means: round again, one digit fewer
  int largestFixedExponent;  // fixed form only for values below 10^(this + 1)
  int mostFixedDecimals;   // fixed form only when this many decimals suffice
  char exponentLetter;
};

constexpr FormatSettings kFloat32Settings{7, false, 6, 7, 'E'};
constexpr FormatSettings kFloat64Settings{16, true, 15, 16, 'D'};

// A value rounded to a number of significant digits: d1.d2...dn x 10^exponent.
struct DecimalDigits {
  std::string digits;  // d1 ... dn, trailing zeros already dropped
  int exponent = 0;
};

// Rounds with the C library's "% .*E", which rounds the exact binary value
// correctly, ties to even. A carry into the next power of ten is already in
// the exponent it prints.
DecimalDigits roundToSignificant(double value, int significantDigits) {
  char text[40];
  std::snprintf(text, sizeof text, "% .*E", significantDigits - 1, value);
  // text is: sign position, d1, then "." d2...dn when n > 1, then "E+xx".
  DecimalDigits result;
  result.digits.push_back(text[1]);
  const char* cursor = text + 2;
  if (*cursor == '.') {
    for (++cursor; *cursor != 'E'; ++cursor) result.digits.push_back(*cursor);
  }
  result.exponent = std::atoi(cursor + 1);
  return result;
}

// Lays the digits out around the point: d1...d(e+1) "." d(e+2)...dn, with
// zeros filling in between the point and the digits (e < 0) or after the
// digits (n < e + 1). No zero before the point, no point without decimals.
std::string fixedForm(bool negative, const DecimalDigits& rounded) {
  const int n = static_cast<int>(rounded.digits.size());
  const int e = rounded.exponent;
  std::string result(1, negative ? '-' : ' ');
  if (e < 0) {
    result.push_back('.');
    result.append(static_cast<std::size_t>(-e - 1), '0');
    result.append(rounded.digits);
  } else if (n <= e + 1) {
    result.append(rounded.digits);
    result.append(static_cast<std::size_t>(e + 1 - n), '0');
  } else {
    result.append(rounded.digits, 0, static_cast<std::size_t>(e) + 1);
    result.push_back('.');
    result.append(rounded.digits, static_cast<std::size_t>(e) + 1, std::string::npos);
  }
  return result;
}

std::string exponentForm(bool negative, const DecimalDigits& rounded, char letter) {
  std::string result(1, negative ? '-' : ' ');
  result.push_back(rounded.digits[0]);
  if (rounded.digits.size() > 1) {
    result.push_back('.');
    result.append(rounded.digits, 1, std::string::npos);
  }
  result.push_back(letter);
  result.push_back(rounded.exponent < 0 ? '-' : '+');
  const int magnitude = std::abs(rounded.exponent);
  if (magnitude < 10) result.push_back('0');
  result.append(std::to_string(magnitude));
  return result;
}

std::string formatNumber(double value, const FormatSettings& settings) {
  // Step 1: values that are not finite have no digits; show the sign
  // position and the name. A NaN's sign bit carries no meaning, so it is
  // not shown.
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : " INF";

  // Step 2: zero of either sign, negative zero included.
  if (value == 0) return " 0";

  // Step 3: round to the significant digits. A 16-digit text ending in 9 is
  // the stray digit of a nearby shorter decimal (9.001 is
  // 9.000999999999999...), so the value is rounded again, one digit shorter;
  // that rounding may carry into the next power of ten.
  DecimalDigits rounded = roundToSignificant(value, settings.significantDigits);
  if (settings.nineFallsBack && rounded.digits.back() == '9') {
    rounded = roundToSignificant(value, settings.significantDigits - 1);
  }

  // Step 4: drop the trailing zeros; n digits remain, d1 is never zero.
  while (rounded.digits.size() > 1 && rounded.digits.back() == '0') rounded.digits.pop_back();
  const int n = static_cast<int>(rounded.digits.size());
  const int e = rounded.exponent;

  // Step 5: fixed form when the value is small enough and its n digits need
  // no more decimals (n - e - 1) than allowed. The digits are laid out as
  // they are, not rounded again from the value: a value from 10^15 up that
  // fell back to fifteen digits was rounded at the tens, and rounding it
  // again at the units would bring back the sixteenth digit of 9.
  if (e <= settings.largestFixedExponent && n - e - 1 <= settings.mostFixedDecimals) {
    return fixedForm(std::signbit(value), rounded);
  }

  // Step 6: exponent form: d1[.d2...dn], the letter, the signed exponent in
  // at least two digits.
  return exponentForm(std::signbit(value), rounded, settings.exponentLetter);
}

}  // namespace

std::string formatFloat32(float value) {
  // Widening to double is exact, so the double conversion rounds the float's
  // own value.
  return formatNumber(static_cast<double>(value), kFloat32Settings);
}

std::string formatFloat64(double value) { return formatNumber(value, kFloat64Settings); }

}  // namespace fragtraj

// Number texts for records and messages: the shortest decimal that reads
// back, the entry text the form's checker reads back, and the CSV and JSON
// forms of texts and numbers.
#pragma once

#include <string>
#include <string_view>

namespace fragtraj {

// The shortest decimal that reads back to VALUE; inf, -inf and nan otherwise.
void appendNumber(std::string& out, float value);
void appendNumber(std::string& out, double value);
// A whole number in decimal digits.
void appendNumber(std::string& out, long value);
// The same as a text of its own.
std::string shortestText(float value);
std::string shortestText(double value);
// VALUE to DECIMALS decimals, and to DIGITS significant digits: the numbers
// of the checks' notes.
std::string fixedText(double value, int decimals);
std::string significantText(double value, int digits = 3);
// A figure for a person to read (a length in its unit): whole when it is
// whole ("340"), else to a tenth ("1 364.3"), the thousands apart by a narrow
// no-break space (U+202F), which no line breaks at. The package's report and
// pictures write their lengths by the same rule.
std::string groupedText(double value);
// A text the form's checker (checkEntry) reads back to VALUE bit for bit:
// the shortest decimal when the checker takes it, else the same digits in the
// checker's scientific form (no leading zero in the exponent), else those
// digits as a whole number with an exponent (it takes at most eight digits
// with a fraction). For an entry that `fragtraj batch` must rerun as it ran.
std::string entryText(float value);
// One CSV field, quoted when it holds a comma, a quote, a line end or a
// leading or trailing blank (RFC 4180: quotes doubled).
void appendCsvField(std::string& out, std::string_view text);
// A JSON string, escaped by nlohmann-json.
void appendJsonString(std::string& out, std::string_view text);
// A number as a JSON value: non-finite values as the strings "inf", "-inf", "nan".
void appendJsonNumber(std::string& out, float value);
void appendJsonNumber(std::string& out, double value);

}  // namespace fragtraj

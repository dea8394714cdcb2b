// A number is the whole text or nothing: "1e3x" is refused, not read as 1000.
#include "commands/range_texts.h"

#include <charconv>
#include <cmath>

namespace fragtraj {

// Reads option texts in layers: parseAngleRange() goes through parseSinglePair(), which reads each
// half with parseSingle(). The lower two refuse with a bare nullopt, and only the top one words an
// error. from_chars takes no leading blank or plus sign, so "+5" is refused.
std::optional<float> parseSingle(std::string_view text) {
  float value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::pair<float, float>> parseSinglePair(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto a = parseSingle(text.substr(0, colon));
  // The split is at the first colon: "1:2:3" leaves "2:3", which stops at its colon and is
  // refused, as is an empty half.
  const auto b = parseSingle(text.substr(colon + 1));
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

std::optional<AngleRange> parseAngleRange(std::string_view text, std::string& error) {
  const auto pair = parseSinglePair(text);
  if (!pair) {
    error = "expected FROM:TO in degrees, not " + std::string(text);
    return std::nullopt;
  }
  const AngleRange angles{pair->first, pair->second};
  // An empty problem means the range is accepted.
  if (const std::string_view problem = angleRangeProblem(angles); !problem.empty()) {
    error = "expected FROM:TO in degrees with " + std::string(problem) + ", not " + std::string(text);
    return std::nullopt;
  }
  return angles;
}

}  // namespace fragtraj

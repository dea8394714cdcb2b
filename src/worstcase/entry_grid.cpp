// Grid axes: their text and their values.
#include "worstcase/entry_grid.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace fragtraj {

namespace {

// Empty pieces are kept, so N separators give N + 1 parts: "1::3" yields "1", "" and "3". The
// views point into TEXT's characters and must not outlive them.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The number must fill the whole text: trailing characters, leading blanks or a plus sign, and
// values out of Number's range all give nullopt. The decimal point does not depend on the locale.
template <typename Number>
std::optional<Number> parseWhole(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

// The first test comes before the second so that an axis with COUNT 1 gives FROM, and together
// they keep COUNT - 1 from being a zero divisor below.
float GridAxis::value(std::size_t i) const {
  if (i == 0) return from;
  if (i + 1 >= count) return to;
  const double share = static_cast<double>(i) / static_cast<double>(count - 1);
  // Even steps in the logarithm give a constant ratio between neighbours: from 1 to 100 with COUNT
  // 3, value 1 has share 0.5 and comes out as 10, where the even spacing gives 50.5.
  if (logarithmic) {
    const double lo = std::log(static_cast<double>(from));
    const double hi = std::log(static_cast<double>(to));
    return static_cast<float>(std::exp(lo + (hi - lo) * share));
  }
  return static_cast<float>(from + (static_cast<double>(to) - from) * share);
}

std::optional<GridAxis> parseGridAxis(std::string_view text, std::string& error) {
  const auto refuse = [&](std::string_view expected) {
    error = "expected NAME=FROM:TO:COUNT[:log]" + std::string(expected) + ", not " + std::string(text);
    return std::nullopt;
  };
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return refuse("");
  const auto entry = entryIndex(text.substr(0, equals));
  if (!entry) return refuse(" with NAME an entry's name");
  const auto parts = splitAt(text.substr(equals + 1), ':');
  if (parts.size() != 3 && !(parts.size() == 4 && parts[3] == "log")) return refuse("");
  const auto from = parseWhole<float>(parts[0]);
  const auto to = parseWhole<float>(parts[1]);
  const auto count = parseWhole<std::size_t>(parts[2]);
  // from_chars also reads "inf" and "nan" as floats, hence the finite test. FROM above TO is
  // accepted and gives a descending axis.
  if (!from || !to || !std::isfinite(*from) || !std::isfinite(*to))
    return refuse(" with FROM and TO numbers");
  // gridPoint divides by COUNT, so zero must not get through.
  if (!count || *count == 0) return refuse(" with COUNT a whole number of at least 1");
  GridAxis axis{*entry, *from, *to, *count, parts.size() == 4};
  if (axis.logarithmic && (*from <= 0 || *to <= 0))
    return refuse(" with FROM and TO above 0 for a log grid");
  return std::optional{axis};
}

// The product is not checked for overflow here; axes from parseMaxRangeGrid are already held to
// 10^9 points.
std::size_t gridPointCount(const std::vector<GridAxis>& axes) {
  std::size_t points = 1;
  for (const GridAxis& axis : axes) points *= axis.count;
  return points;
}

EntryValues gridPoint(const EntryValues& base, const std::vector<GridAxis>& axes,
                      std::size_t index) {
  EntryValues entries = base;
  // The last axis varies fastest.
  for (std::size_t a = axes.size(); a-- > 0;) {
    // INDEX is read as a mixed-radix number, one digit per axis. With counts 2 and 3, index 4
    // gives the last axis 4 % 3 = 1, then 4 / 3 = 1 gives the first axis 1.
    entries[axes[a].entry] = axes[a].value(index % axes[a].count);
    index /= axes[a].count;
  }
  return entries;
}

std::optional<std::vector<GridAxis>> parseMaxRangeGrid(const std::vector<std::string>& texts,
                                                       std::string& error) {
  std::vector<GridAxis> axes;
  for (const std::string& text : texts) {
    const auto axis = parseGridAxis(text, error);
    if (!axis) return std::nullopt;
    if (axis->entry == *entryIndex("angle")) {
      error = "expected a grid over entries other than the angle (maxrange chooses it), not " + text;
      return std::nullopt;
    }
    // A second axis of one entry would overwrite the first and repeat its points.
    for (const GridAxis& earlier : axes) {
      if (earlier.entry == axis->entry) {
        error = std::string(entryNames[axis->entry]) + " is gridded twice; give each entry one axis";
        return std::nullopt;
      }
    }
    axes.push_back(*axis);
  }
  // Counted without overflow: beyond 10^9 points is no table anyone waits for.
  double points = 1;
  for (const GridAxis& axis : axes) points *= static_cast<double>(axis.count);
  if (points > 1e9) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.0f", points);
    error = "expected at most 10^9 grid points per case, not " + std::string(shown);
    return std::nullopt;
  }
  // The axes keep the order of TEXTS, which sets how fast each varies; no texts give an empty
  // list, a grid of one point.
  return axes;
}

}  // namespace fragtraj

// Arguments the parser did not expect, worded for the one who typed them.
#include "commands/unexpected_arguments.h"

#include <algorithm>
#include <numeric>

namespace fragtraj {

// Words the message for arguments the parser left over, with at most one suggestion. inGivenOrder
// puts them back in typed order; unexpectedArguments lists them and asks nearestName for a likely
// name, which ranks the candidates by editDistance. The distance is built row by row and keeps
// three rows, because a swapped pair looks two rows back.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // Rows of the optimal-string-alignment table: before last, last, this.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  // Reaching the first j letters of B from nothing takes j insertions.
  std::iota(last.begin(), last.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      // For "feild" and "field" at i = j = 3 the letters match crosswise, so the cell becomes
      // before[1] + 1 = 1, where single edits give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // Moves the rows on by one and leaves the oldest buffer in row to be overwritten. The finished
    // row is then in last, which is why the result is read there.
    before.swap(last);
    last.swap(row);
  }
  return last[b.size()];
}

std::optional<std::string> nearestName(std::string_view given, const std::vector<std::string>& names) {
  // Up to two edits, and fewer than half the word's letters: "feild" means
  // field, "ab" means nothing.
  if (given.size() < 3) return std::nullopt;
  // Three or four letters allow one edit, five or more allow two. An option's leading dashes count
  // as letters.
  const std::size_t allowed = std::min<std::size_t>(2, (given.size() - 1) / 2);
  std::optional<std::string> nearest;
  std::size_t best = allowed + 1;
  for (const std::string& name : names) {
    const std::size_t distance = editDistance(given, name);
    // Strictly less, so the first of equally near names wins.
    if (distance < best) {
      best = distance;
      nearest = name;
    }
  }
  return nearest;
}

std::vector<std::string> inGivenOrder(std::vector<std::string> extras, const std::vector<std::string>& args) {
  std::vector<bool> taken(args.size(), false);
  std::vector<std::pair<std::size_t, std::string>> placed;
  for (std::string& extra : extras) {
    std::size_t at = args.size();  // not found: after the rest
    for (std::size_t i = 0; i < args.size(); ++i) {
      // An occurrence is used once: for the arguments x y x and the extras x, x, the second goes
      // to index 2.
      if (!taken[i] && args[i] == extra) {
        taken[i] = true;
        at = i;
        break;
      }
    }
    placed.emplace_back(at, std::move(extra));
  }
  // Extras not found share the position args.size(); the stable sort keeps them in the order they
  // came.
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> ordered;
  for (auto& [at, extra] : placed) ordered.push_back(std::move(extra));
  return ordered;
}

std::string unexpectedArguments(const std::vector<std::string>& extras, const std::vector<std::string>& commands,
                                const std::vector<std::string>& options) {
  std::string text = extras.size() == 1 ? "The following argument was not expected:"
                                        : "The following arguments were not expected:";
  for (const std::string& extra : extras) text += " " + extra;
  for (const std::string& extra : extras) {
    std::optional<std::string> meant;
    if (extra.starts_with("--") && extra.size() > 2) {
      // Cut at the "=", so --rnge=600 is compared as --rnge.
      meant = nearestName(extra.substr(0, extra.find('=')), options);
    } else if (!extra.starts_with('-') && !extra.empty()) {
      meant = nearestName(extra, commands);
    }
    if (meant) return text + "; did you mean " + *meant + "?";
  }
  return text;
}

}  // namespace fragtraj

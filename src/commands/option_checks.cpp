// Each check says what it expected; expectedNot adds what was given.
#include "commands/option_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/entry_check.h"
#include "records/command_errors.h"
#include "model/entries.h"

namespace fragtraj {
namespace {

// The number must take up the whole text: "5 m" is refused because strtod stops at the blank.
// "inf", "nan" and an overflowing "1e999" are read by strtod but fail the finite test.
std::optional<double> finiteValue(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Why PATH is no folder to write in ("no such file", "not a folder"), or nothing.
std::optional<std::string> notAFolder(const std::filesystem::path& path) {
  // stat follows links, so a link to a folder counts as a folder.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::string(std::strerror(errno));
  if (!S_ISDIR(status.st_mode)) return std::string("not a folder");
  return std::nullopt;
}

}  // namespace

CLI::Validator expecting(std::function<std::optional<std::string>(const std::string&)> check,
                         std::string type) {
  // The check returns what it expected, or nothing when the text will do; this turns it round into
  // CLI11's convention, where an empty string means accepted and anything else is the error
  // message.
  return CLI::Validator(
      [check = std::move(check)](std::string& text) {
        const std::optional<std::string> expected = check(text);
        return expected ? expectedNot(*expected, text) : std::string();
      },
      std::move(type));
}

const CLI::Validator atLeastOne = expecting(
    [](const std::string& text) -> std::optional<std::string> {
      // Decided on the characters, with no conversion that could overflow: digits alone, not all
      // zeros, and at most nine of them, so the value fits a 32-bit integer. Signs and decimals
      // such as "+5" or "1.5" are refused, and leading zeros count towards the nine.
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
          text.find_first_not_of('0') == std::string::npos || text.size() > 9)
        return "a whole number from 1 to 999999999";
      return std::nullopt;
    },
    "N>=1");

const CLI::Validator aboveZero = expecting(
    [](const std::string& text) -> std::optional<std::string> {
      const std::optional<double> value = finiteValue(text);
      // A number too small for a double, such as "1e-999", is read as 0 and refused here.
      if (!value || *value <= 0) return "a number above 0";
      return std::nullopt;
    },
    "X>0");

const CLI::Validator finiteNumber = expecting([](const std::string& text) -> std::optional<std::string> {
  if (!finiteValue(text)) return "a finite number";
  return std::nullopt;
});

const CLI::Validator distance = expecting([](const std::string& text) -> std::optional<std::string> {
  const std::optional<double> value = finiteValue(text);
  // Zero is accepted, unlike in aboveZero.
  if (!value || *value < 0) return "a distance in m (a finite number, not negative)";
  return std::nullopt;
});

CLI::Validator oneOf(std::vector<std::string> words) {
  const std::vector<std::string> list = std::move(words);
  std::string shown, set;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Three words a, b, c become "a, b or c" for the message, while set becomes "a,b,c" for the
    // help. A single word stands alone.
    shown += i == 0 ? "" : i + 1 == list.size() ? " or " : ", ";
    shown += list[i];
    set += (i == 0 ? "" : ",") + list[i];
  }
  // --help shows the words as CLI11 shows a set.
  return expecting(
      [list, shown](const std::string& text) -> std::optional<std::string> {
        for (const std::string& word : list)
          if (text == word) return std::nullopt;
        return shown;
      },
      "{" + set + "}");
}

const CLI::Validator outputFileName = expecting([](const std::string& text) -> std::optional<std::string> {
  const std::filesystem::path path(text);
  // "out/" ends in a separator and so has no file name.
  if (text.empty() || !path.has_filename()) return "a file name";
  struct stat status {};
  // A file that exists already is accepted, and so is a name not yet taken, provided its folder
  // exists.
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return "a file rather than a folder";
  // A bare "curve.csv" has no parent path; its folder is the current one.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (const auto why = notAFolder(folder))
    return "a file in a folder that exists (" + printableText(folder.string()) + ": " + *why + ")";
  return std::nullopt;
});

const CLI::Validator outputFolderName = expecting([](const std::string& text) -> std::optional<std::string> {
  if (text.empty()) return "a folder";
  struct stat status {};
  // lstat looks at the name itself, so a link to nothing is seen as a link here instead of passing
  // for a free name.
  if (::lstat(text.c_str(), &status) != 0) return std::nullopt;  // made when the run writes
  // When the link leads somewhere, this stat has replaced status with the target's, and the folder
  // test below judges the target.
  if (S_ISLNK(status.st_mode) && ::stat(text.c_str(), &status) != 0)
    return "a folder, or a name for a new one (this is a link to nothing)";
  if (!S_ISDIR(status.st_mode)) return "a folder, or a name for a new one (this is not a folder)";
  return std::nullopt;
});

const CLI::Validator entrySetting = expecting(
    [](const std::string& text) -> std::optional<std::string> {
      // Split at the first "=": "mass=0.5" gives the name mass and the text 0.5, and a further "="
      // would belong to the text. The name is tested first, so a wrong name is reported before a
      // wrong number.
      const std::size_t equals = text.find('=');
      if (equals == std::string::npos || !entryIndex(text.substr(0, equals)))
        return "NAME=TEXT with NAME one of the fourteen entry names";
      if (!checkEntry(text.substr(equals + 1)).accepted)
        return "NAME=TEXT with TEXT a number the form takes";
      return std::nullopt;
    });

}  // namespace fragtraj

// The names a description gives its criteria, zones and places: shown in
// the summary, written in CSV cells and in the impacts' lists (apart by
// ";"), so each must be a short printable text that no other name of its
// list reads alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fragtraj::field {

inline constexpr std::size_t maxNameCharacters = 256;

// Throws FieldDescriptionError at PATH unless NAME is 1 to 256 characters of
// valid UTF-8 with no control, format, private or unassigned character and
// no ";".
void checkName(std::string_view name, const std::string& path);

// NAME case folded and in NFC: two names with one key print alike.
std::string nameKey(std::string_view name);

// The names of one list, each checked and compared with those before it.
class NameList {
 public:
  // WHAT names the list in the message of a repeat ("hazards").
  explicit NameList(std::string what) : what_(std::move(what)) {}
  // Throws FieldDescriptionError at PATH for an unfit name or one that reads
  // like an earlier one (after case folding and NFC).
  void add(std::string_view name, const std::string& path);

 private:
  std::string what_;
  std::vector<std::pair<std::string, std::string>> seen_;  // key, path
};

}  // namespace fragtraj::field

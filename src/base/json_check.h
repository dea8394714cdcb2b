// A JSON text checked before anything is built from it: well formed, nested
// no deeper and no object wider than the limits, no key given twice, every
// number within range. One pass of nlohmann-json's event parser, its memory
// bounded by the nesting, so a hostile text costs no more than its length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fragtraj {

// The limits every JSON reader of the program keeps (the guide lists them).
inline constexpr std::size_t maxJsonNesting = 64;    // arrays and objects inside each other
inline constexpr std::size_t maxObjectMembers = 1024;

// What is wrong with a text and where: PATH is the key path of the value at
// fault ("rings.width", "mass.table[2][0]"; empty for the whole text).
struct JsonFault {
  std::string path;
  std::string message;

  // "PATH: MESSAGE", or MESSAGE alone.
  std::string text() const;
};

// The numbers with a fraction or an exponent among the top-level members, as
// written: a parsed double might not read back to the text the user wrote.
using TopLevelNumberTexts = std::vector<std::pair<std::string, std::string>>;

// The first fault of TEXT, or nothing when it is sound. NUMBERS, when given,
// receives the top-level members' number texts.
std::optional<JsonFault> checkJson(std::string_view text, TopLevelNumberTexts* numbers = nullptr);

// A key path's next step, shown safely: control bytes escaped.
std::string childPath(const std::string& path, std::string_view key);
std::string elementPath(const std::string& path, std::size_t index);

}  // namespace fragtraj

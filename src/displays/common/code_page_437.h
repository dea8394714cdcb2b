// Code page 437, the screen's character set, to and from Unicode and UTF-8,
// and the screen as UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/text_screen.h"

namespace fragtraj {

// The standard mapping, graphic glyphs of bytes 1..31 and 127 included.
char32_t codePage437ToUnicode(std::uint8_t byte);
// The byte for a typed character: printable bytes only (32..126, 128..254).
std::optional<std::uint8_t> unicodeToCodePage437(char32_t character);
// Writes character as UTF-8 at out, which has room for 4 bytes; returns the length.
int encodeUtf8(char32_t character, char* out) noexcept;
void appendUtf8(std::string& text, char32_t character);
// A screen byte as text: bytes 0 and 255 show blank.
void appendScreenByte(std::string& text, std::uint8_t byte);

// UTF-8, one byte at a time. Ill-formed input gives nothing: overlong forms,
// surrogates, values beyond U+10FFFF, stray continuation bytes and the rest
// of a character cut short; a new lead byte starts afresh.
class Utf8Decoder {
 public:
  // The character that this byte completes, if any.
  std::optional<char32_t> feed(std::uint8_t byte);
  bool midCharacter() const { return remaining_ > 0; }
  void reset() { remaining_ = 0; }

 private:
  int remaining_ = 0;   // continuation bytes still to come
  char32_t value_ = 0;  // the character so far
  char32_t least_ = 0;  // the least value that needs this many bytes
};

// The rows of the screen as text, each ending in a line end, code page 437
// as UTF-8 and each row's trailing spaces removed; with dropEmptyRows, the
// empty rows at the end are left out too.
inline constexpr std::size_t screenTextCapacity = screenRows * (screenColumns * 3 + 1);
// Async-signal-safe: writes into out (screenTextCapacity bytes) and returns the length.
std::size_t formatScreenText(const CellGrid& cells, bool dropEmptyRows, char* out) noexcept;
std::string screenText(const TextScreen& screen, bool dropEmptyRows = false);

}  // namespace fragtraj

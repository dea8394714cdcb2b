// Code page 437, the screen's character set, to and from Unicode and UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fragtraj {

// The standard mapping, graphic glyphs of bytes 1..31 and 127 included.
char32_t codePage437ToUnicode(std::uint8_t byte);
// The byte for a typed character: printable bytes only (32..126, 128..254).
std::optional<std::uint8_t> unicodeToCodePage437(char32_t character);
void appendUtf8(std::string& text, char32_t character);
// A screen byte as text: bytes 0 and 255 show blank.
void appendScreenByte(std::string& text, std::uint8_t byte);

}  // namespace fragtraj

// The code page 437 table.
#include "displays/common/code_page_437.h"

#include <array>

namespace fragtraj {

namespace {

// Indexed by the byte itself. Entry 0 is U+0000, so code that prints has to replace byte 0 before
// it looks here, as appendScreenByte and formatScreenText do.
constexpr std::array<char16_t, 32> lowGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by byte - 128, so 0x00E9 at index 2 belongs to byte 130. The order is the mapping:
// moving an entry changes both directions of the conversion.
constexpr std::array<char16_t, 128> highGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t codePage437ToUnicode(std::uint8_t byte) {
  if (byte < 32) return lowGlyphs[byte];
  if (byte == 127) return 0x2302;
  if (byte < 128) return byte;
  return highGlyphs[byte - 128];
}

// Not a full inverse of codePage437ToUnicode: the glyphs of bytes 1..31 and 127, such as U+263A,
// give nothing here, and neither do control characters.
std::optional<std::uint8_t> unicodeToCodePage437(char32_t character) {
  if (character >= 32 && character <= 126) return static_cast<std::uint8_t>(character);
  // Stops before byte 255, whose entry is the no-break space U+00A0; that character therefore
  // gives nullopt.
  for (unsigned byte = 128; byte <= 254; ++byte) {
    if (highGlyphs[byte - 128] == character) return static_cast<std::uint8_t>(byte);
  }
  return std::nullopt;
}

// The lead byte holds the top bits and each following byte six more: U+2554 becomes E2 95 94. The
// value is not checked, so the caller must pass at most 0x10FFFF.
int encodeUtf8(char32_t c, char* out) noexcept {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

void appendUtf8(std::string& text, char32_t c) {
  char bytes[4];
  text.append(bytes, static_cast<std::size_t>(encodeUtf8(c, bytes)));
}

// Bytes 0 and 255 would come out of the tables as U+0000 and U+00A0, so both are turned into a
// plain space first.
void appendScreenByte(std::string& text, std::uint8_t byte) {
  appendUtf8(text, byte == 0 || byte == 255 ? U' ' : codePage437ToUnicode(byte));
}

std::optional<char32_t> Utf8Decoder::feed(std::uint8_t byte) {
  if (byte < 0x80) {
    remaining_ = 0;  // a cut character is dropped
    return byte;
  }
  if ((byte & 0xC0) == 0x80) {
    if (remaining_ == 0) return std::nullopt;  // a stray continuation byte
    value_ = (value_ << 6) | (byte & 0x3F);
    if (--remaining_ > 0) return std::nullopt;
    // The check waits for the last byte, when the value is whole. C0 80 decodes to 0, below the
    // least_ of 0x80, and is dropped as overlong; C3 A9 gives 0xE9 and passes. Either way
    // remaining_ is already 0, ready for the next character.
    const bool wellFormed = value_ >= least_ && value_ <= 0x10FFFF &&
                            !(value_ >= 0xD800 && value_ <= 0xDFFF);
    if (!wellFormed) return std::nullopt;
    return value_;
  }
  // A lead byte; one that arrives in the middle of a character starts afresh.
  if ((byte & 0xE0) == 0xC0) {
    remaining_ = 1, value_ = byte & 0x1F, least_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    remaining_ = 2, value_ = byte & 0x0F, least_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    remaining_ = 3, value_ = byte & 0x07, least_ = 0x10000;
  } else {
    remaining_ = 0;  // 0xF8..0xFF begin nothing
  }
  return std::nullopt;
}

// No bounds check is needed within screenTextCapacity: every glyph in the tables lies below
// 0x10000, so a cell takes at most 3 bytes, and each row adds one line end.
std::size_t formatScreenText(const CellGrid& cells, bool dropEmptyRows, char* out) noexcept {
  std::size_t length = 0;
  std::size_t kept = 0;  // the length up to the last row that is not empty
  for (int row = 1; row <= screenRows; ++row) {
    const std::size_t rowStart = length;
    std::size_t rowEnd = length;  // after the last character that is not a space
    for (int column = 1; column <= screenColumns; ++column) {
      const std::uint8_t byte = cells[TextScreen::index(row, column)].character;
      const bool blank = byte == 0 || byte == 255 || byte == ' ';
      length += static_cast<std::size_t>(encodeUtf8(blank ? U' ' : codePage437ToUnicode(byte), out + length));
      if (!blank) rowEnd = length;
    }
    // Going back to rowEnd drops the trailing blanks already written. A row of "ab" and 78 blanks
    // reaches 80 bytes, returns to 2, and the line end overwrites the first blank.
    length = rowEnd;
    out[length++] = '\n';
    // Moves only on rows with text, so empty rows between them survive and a wholly blank screen
    // gives length 0.
    if (rowEnd > rowStart) kept = length;
  }
  return dropEmptyRows ? kept : length;
}

std::string screenText(const TextScreen& screen, bool dropEmptyRows) {
  std::string text(screenTextCapacity, '\0');
  text.resize(formatScreenText(screen.cells, dropEmptyRows, text.data()));
  return text;
}

}  // namespace fragtraj

// Texts from outside made safe to show: escaped bytes, kept UTF-8, quotes.
#include "base/message_text.h"

namespace fragtraj {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char hex[] = "0123456789ABCDEF";
  out += "\\x";
  out += hex[byte >> 4];
  out += hex[byte & 15];
}

bool plainAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F && byte != '\\'; }

// The length of the UTF-8 character of a printable code point at TEXT's
// start, or 0 for a byte that begins none: a C1 control, an overlong form,
// a surrogate, a code point past U+10FFFF or a sequence cut short.
std::size_t printableCharacterLength(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char least = 0x80, most = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) least = 0xA0;  // U+0080 to U+009F are controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) least = 0xA0;
    if (lead == 0xED) most = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) least = 0x90;
    if (lead == 0xF4) most = 0x8F;
  }
  if (length == 0 || text.size() < length || at(1) < least || at(1) > most) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (plainAscii(byte)) shown += c;
    else appendEscaped(shown, byte);
  }
  return shown;
}

std::string terminalText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.front());
    std::size_t length = plainAscii(byte) ? 1 : byte >= 0x80 ? printableCharacterLength(text) : 0;
    if (length == 0) {
      appendEscaped(shown, byte);
      length = 1;
    } else {
      shown += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return shown;
}

std::string quotedForMessage(std::string_view text) {
  std::string shown = printableText(text);
  for (std::size_t at = 0; (at = shown.find('"', at)) != std::string::npos; at += 4)
    shown.replace(at, 1, "\\x22");
  return '"' + shown + '"';
}

}  // namespace fragtraj

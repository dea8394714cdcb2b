// The terminal key reader.
#include "platform/terminal_input.h"

#include "platform/code_page_437.h"

namespace fragtraj {

namespace {

constexpr std::uint8_t ctrlC = 3;
constexpr std::uint8_t lineFeed = 10;  // Ctrl+J, a terminal's only way to send it: Ctrl+Enter
constexpr std::uint8_t ctrlAt = 0;     // Ctrl+Space or Ctrl+@: an extended key on a PC
constexpr std::uint8_t ctrlAtScanCode = 3;

}  // namespace

void TerminalKeyReader::take(const DecodedKeys& keys, TerminalInput& out) {
  for (int i = 0; i < keys.count; ++i) out.keys.push_back(keys.keys[i]);
}

void TerminalKeyReader::feed(std::uint8_t byte, TerminalInput& out) {
  if (byte >= 0x80) {
    feedUtf8(byte, out);
    return;
  }
  if (utf8Remaining_ > 0) utf8Remaining_ = 0;  // a cut character is dropped
  if (byte == ctrlC || byte == lineFeed || byte == ctrlAt) {
    take(decoder_.flush(), out);  // these end whatever sequence was under way
    if (byte == ctrlC) out.stopRequested = true;
    if (byte == lineFeed) out.keys.push_back(Key{lineFeed, 0});
    if (byte == ctrlAt) out.keys.push_back(Key{0, ctrlAtScanCode});
    return;
  }
  take(decoder_.feed(byte), out);
}

void TerminalKeyReader::feedUtf8(std::uint8_t byte, TerminalInput& out) {
  if (decoder_.midSequence()) take(decoder_.flush(), out);  // Alt+é: Escape, then é
  const bool continuation = (byte & 0xC0) == 0x80;
  if (continuation) {
    if (utf8Remaining_ == 0) return;  // a stray continuation byte
    utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
    if (--utf8Remaining_ > 0) return;
    const bool wellFormed = utf8Value_ >= utf8Least_ && utf8Value_ <= 0x10FFFF &&
                            !(utf8Value_ >= 0xD800 && utf8Value_ <= 0xDFFF);
    if (!wellFormed) return;
    // What code page 437 has no byte for is passed over.
    if (const auto character = unicodeToCodePage437(utf8Value_)) out.keys.push_back(Key{*character, 0});
    return;
  }
  // A lead byte; one that arrives in the middle of a character starts afresh.
  if ((byte & 0xE0) == 0xC0) {
    utf8Remaining_ = 1, utf8Value_ = byte & 0x1F, utf8Least_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    utf8Remaining_ = 2, utf8Value_ = byte & 0x0F, utf8Least_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    utf8Remaining_ = 3, utf8Value_ = byte & 0x07, utf8Least_ = 0x10000;
  } else {
    utf8Remaining_ = 0;  // 0xF8..0xFF begin nothing
  }
}

void TerminalKeyReader::flush(TerminalInput& out) {
  utf8Remaining_ = 0;
  take(decoder_.flush(), out);
}

}  // namespace fragtraj

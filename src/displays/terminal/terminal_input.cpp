// The terminal key reader.
#include "displays/terminal/terminal_input.h"

#include "displays/common/code_page_437.h"

namespace fragtraj {

namespace {

constexpr std::uint8_t ctrlC = 3;
constexpr std::uint8_t ctrlZ = 26;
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
  utf8_.reset();  // a cut character is dropped
  if (byte == ctrlC || byte == ctrlZ || byte == lineFeed || byte == ctrlAt) {
    take(decoder_.flush(), out);  // these end whatever sequence was under way
    if (byte == ctrlC) out.stopRequested = true;
    if (byte == ctrlZ) out.suspendRequested = true;
    if (byte == lineFeed) out.keys.push_back(Key{lineFeed, 0});
    if (byte == ctrlAt) out.keys.push_back(Key{0, ctrlAtScanCode});
    return;
  }
  take(decoder_.feed(byte), out);
}

void TerminalKeyReader::feedUtf8(std::uint8_t byte, TerminalInput& out) {
  if (decoder_.midSequence()) take(decoder_.flush(), out);  // Alt+é: Escape, then é
  // What code page 437 has no byte for is passed over.
  if (const auto character = utf8_.feed(byte))
    if (const auto code = unicodeToCodePage437(*character)) out.keys.push_back(Key{*code, 0});
}

void TerminalKeyReader::flush(TerminalInput& out) {
  utf8_.reset();
  take(decoder_.flush(), out);
}

}  // namespace fragtraj

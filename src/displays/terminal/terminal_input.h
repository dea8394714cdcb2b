// The terminal's bytes as keys: UTF-8 characters become code page 437 bytes,
// escape sequences go through the shared decoder, Ctrl+C is a stop request.
// Pure: it reads no terminal.
#pragma once

#include <cstdint>
#include <vector>

#include "displays/common/code_page_437.h"
#include "displays/common/key_decoder.h"

namespace fragtraj {

struct TerminalInput {
  std::vector<Key> keys;
  bool stopRequested = false;  // Ctrl+C was typed: it asks for a stop and is no key
  bool suspendRequested = false;  // Ctrl+Z was typed: job control, no key either
};

class TerminalKeyReader {
 public:
  void feed(std::uint8_t byte, TerminalInput& out);
  // No further byte came for a while: a lone Escape or a cut sequence is resolved.
  void flush(TerminalInput& out);
  // A byte is awaited to finish a sequence or a character.
  bool waiting() const { return decoder_.midSequence() || utf8_.midCharacter(); }

 private:
  void feedUtf8(std::uint8_t byte, TerminalInput& out);
  void take(const DecodedKeys& keys, TerminalInput& out);

  KeyDecoder decoder_{true};  // a terminal's 127 is Backspace
  Utf8Decoder utf8_;
};

}  // namespace fragtraj

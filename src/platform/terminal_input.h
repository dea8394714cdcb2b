// The terminal's bytes as keys: UTF-8 characters become code page 437 bytes,
// escape sequences go through the shared decoder, Ctrl+C is a stop request.
// Pure: it reads no terminal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/key_decoder.h"

namespace fragtraj {

struct TerminalInput {
  std::vector<Key> keys;
  bool stopRequested = false;  // Ctrl+C was typed: it asks for a stop and is no key
};

class TerminalKeyReader {
 public:
  void feed(std::uint8_t byte, TerminalInput& out);
  // No further byte came for a while: a lone Escape or a cut sequence is resolved.
  void flush(TerminalInput& out);
  // A byte is awaited to finish a sequence or a character.
  bool waiting() const { return decoder_.midSequence() || utf8Remaining_ > 0; }

 private:
  void feedUtf8(std::uint8_t byte, TerminalInput& out);
  void take(const DecodedKeys& keys, TerminalInput& out);

  KeyDecoder decoder_{true};  // a terminal's 127 is Backspace
  int utf8Remaining_ = 0;     // continuation bytes still to come
  char32_t utf8Value_ = 0;    // the character so far
  char32_t utf8Least_ = 0;    // the least value that needs this many bytes (no overlong forms)
};

}  // namespace fragtraj

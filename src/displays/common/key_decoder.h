// Turns the bytes a pipe or a terminal sends into Keys: line ends become
// Enter, escape sequences extended keys with their PC scan codes.
#pragma once

#include <array>
#include <cstdint>

#include "console/key_queue.h"

namespace fragtraj {

namespace scan {
inline constexpr std::uint8_t f1 = 0x3B, f10 = 0x44, f11 = 0x85, f12 = 0x86;
inline constexpr std::uint8_t home = 0x47, up = 0x48, pageUp = 0x49, left = 0x4B;
inline constexpr std::uint8_t right = 0x4D, end = 0x4F, down = 0x50, pageDown = 0x51;
inline constexpr std::uint8_t insert = 0x52, del = 0x53;
inline constexpr std::uint8_t unknown = 0xFF;  // a sequence no key of ours sends
}  // namespace scan

// At most three keys come out of one byte: an unfinished sequence, then the byte's own.
struct DecodedKeys {
  std::array<Key, 3> keys{};
  int count = 0;
  void add(Key key) { keys[count++] = key; }
};

class KeyDecoder {
 public:
  // Terminals send 127 for Backspace; in a pipe 127 is the Delete key's code.
  explicit KeyDecoder(bool byte127IsBackspace = false) : byte127IsBackspace_(byte127IsBackspace) {}

  DecodedKeys feed(std::uint8_t byte);
  // No further byte is coming now: a lone Escape, or an unfinished sequence, is a key.
  DecodedKeys flush();
  bool midSequence() const { return state_ != State::ground; }

 private:
  enum class State { ground, afterEscape, controlSequence, singleShift };

  void ground(std::uint8_t byte, DecodedKeys& out);
  void finishSequence(std::uint8_t finalByte, DecodedKeys& out);

  bool byte127IsBackspace_;
  State state_ = State::ground;
  bool afterCarriageReturn_ = false;  // an LF right after a CR is the same line end
  int parameter_ = 0;                 // the first numeric parameter of ESC [ n ~
  int parameterCount_ = 0;            // parameter bytes seen
};

}  // namespace fragtraj

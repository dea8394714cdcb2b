// Keys typed ahead: a lock-free ring with one writer (the display side) and
// one reader (the program's thread). No display code here.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace fragtraj {

// The character codes the program acts on.
inline constexpr std::uint8_t bellByte = 7, backspaceByte = 8, tabByte = 9, enterByte = 13;
inline constexpr std::uint8_t escapeByte = 27, deleteByte = 127;

// A character key carries its code; an extended key has code 0 and a PC scan code.
struct Key {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
  bool isExtended() const { return character == 0 && scanCode != 0; }
  friend bool operator==(Key, Key) = default;
};

class KeyQueue {
 public:
  static constexpr unsigned slotCount = 16;  // holds at most 15 keys

  // Display side. Returns false, and the key is lost, when 15 keys wait.
  bool push(Key key);
  // Program's thread: the oldest key, removed, or none.
  std::optional<Key> pop();
  // Program's thread: forgets every waiting key.
  void clear();
  bool empty() const;
  bool full() const;

 private:
  static unsigned next(unsigned position) { return (position + 1) % slotCount; }

  std::array<Key, slotCount> slots_{};
  std::atomic<unsigned> readPosition_{0};   // moved by the reader only
  std::atomic<unsigned> writePosition_{0};  // moved by the writer only
};

}  // namespace fragtraj

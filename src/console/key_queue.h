// Keys typed ahead: a lock-free ring with one writer (the display side) and
// one reader (the program's thread), and waits for either side that a key or
// a free slot ends at once. No display code here.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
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
  // Program's thread: returns once a key waits, or after TIMEOUT.
  void waitForKey(std::chrono::milliseconds timeout);
  // Display side: returns once a slot is free, or after TIMEOUT.
  void waitForRoom(std::chrono::milliseconds timeout);

 private:
  static unsigned next(unsigned position) { return (position + 1) % slotCount; }

  std::array<Key, slotCount> slots_{};
  std::atomic<unsigned> readPosition_{0};   // moved by the reader only
  std::atomic<unsigned> writePosition_{0};  // moved by the writer only
  // For the waits only: the ring itself takes no lock.
  std::mutex waitMutex_;
  std::condition_variable moved_;
  void notifyMoved();
};

}  // namespace fragtraj

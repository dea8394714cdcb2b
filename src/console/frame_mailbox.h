// Hands finished screens from the program's thread to the display without
// locks and without tearing: a triple buffer. No display code here.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "console/text_screen.h"

namespace fragtraj {

// What a display draws: the cells and the cursor.
struct Frame {
  CellGrid cells{};
  int cursorRow = 1;
  int cursorColumn = 1;
  bool cursorVisible = false;
  friend bool operator==(const Frame&, const Frame&) = default;
};

class FrameMailbox {
 public:
  // Program's thread: makes the screen's current state the latest frame.
  void publish(const TextScreen& screen);
  // Display side: the latest frame; `changed` tells whether it is new since the last call.
  const Frame& latest(bool* changed = nullptr);

 private:
  static constexpr unsigned indexMask = 3;
  static constexpr unsigned freshBit = 4;  // the middle slot holds a frame not yet taken

  std::array<Frame, 3> slots_{};
  std::atomic<unsigned> middle_{1};
  unsigned back_ = 0;   // the writer's slot
  unsigned front_ = 2;  // the reader's slot
};

}  // namespace fragtraj

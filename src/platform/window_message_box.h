// The window's modal boxes: SDL's message box, shown on the program's thread,
// and its end when a stop is requested while it waits.
#pragma once

#include <SDL.h>

#include <atomic>

#include "console/console.h"

namespace fragtraj {

class WindowMessageBox {
 public:
  // Program's thread: shows the box in front of parent and waits for the answer.
  BoxAnswer show(const MessageBoxRequest& box, SDL_Window* parent, const Console& console);
  // Display side, at every turn of its loop: ends a waiting box once a stop is requested.
  void closeOnStop(const Console& console);
  bool waiting() const { return waiting_.load(std::memory_order_seq_cst); }

 private:
  std::atomic<bool> waiting_{false};  // the program's thread is inside SDL's box call
};

}  // namespace fragtraj

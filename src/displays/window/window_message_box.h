// The window's modal boxes: SDL's message box, shown on the thread that
// created the window, and closed when the box is withdrawn while it waits.
#pragma once

#include <SDL.h>

#include <mutex>

#include "console/console.h"

namespace fragtraj {

class WindowMessageBox {
 public:
  WindowMessageBox();
  // Window's thread: shows a newly posted box in front of parent, waits for
  // the user and posts the answer.
  void present(Console& console, SDL_Window* parent);
  // Program's thread, after the box slot changed: a box withdrawn while SDL
  // shows it is closed, so that the window's thread goes on.
  void closeIfWithdrawn(Console& console);

 private:
  std::mutex mutex_;
  unsigned showing_ = 0;    // the serial of the box inside SDL's box call; 0 none
  unsigned presented_ = 0;  // the serial of the box last shown
};

}  // namespace fragtraj

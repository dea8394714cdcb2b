// A display: the thin layer that shows the console's frames, fills its key
// queue, turns window or terminal events into stop requests and answers boxes.
#pragma once

#include <atomic>

#include "console/console.h"

namespace fragtraj {

class Display : public ConsoleHost {
 public:
  // The display side, on the main thread, until the program's thread has ended
  // (programEnded is set, then notified).
  virtual void run(Console& console, std::atomic<bool>& programEnded) = 0;
  // After the program's thread has ended: the display's last words, then close.
  virtual void close(Console& console) { (void)console; }
  // Any thread: programEnded was just set; run() should notice soon.
  virtual void wake() {}
  // Signal watcher thread: the terminal changed its size.
  virtual void resized() {}
};

}  // namespace fragtraj

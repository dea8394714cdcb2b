// A display: the thin layer that shows the console's frames, fills its key
// queue, turns window or terminal events into stop requests and presents the
// boxes posted in the console's box slot.
#pragma once

#include <atomic>
#include <chrono>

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
  // Signal watcher thread: the process is about to stop (job control), has
  // been continued, or is about to be ended by a signal.
  virtual void suspend() {}
  virtual void resume() {}
  virtual void giveBack() noexcept {}
  // After close: the exit status, given the run's; a display whose output
  // failed says so in one line and makes it a failure.
  virtual int finalStatus(int status) { return status; }
  // From a signal handler, as the process ends on a critical fault that
  // cannot unwind: gives back what the display took and writes the report
  // (and what else it owes) with async-signal-safe calls only.
  // Writes "fragtraj: CAPTION: MESSAGE" on standard error unless overridden.
  virtual void lastWords(const Console& console, const char* caption, const char* message) noexcept;
  // Async-signal-safe: the critical report as one line on standard error.
  static void writeCriticalLine(const char* caption, const char* message) noexcept;

  void sleepFor(std::chrono::milliseconds duration) override;
};

// The exit status when output that was asked for could not be written.
inline constexpr int outputFailedStatus = 2;

// Async-signal-safe: writes all of text to fd, as far as fd takes it; false
// (errno telling why) when it took less.
bool writeAll(int fd, const char* text, std::size_t length) noexcept;

// A pipe that wakes a display's poll from other threads: neither end blocks
// nor is inherited. False (errno telling why) when none can be made.
bool makeWakePipe(int fds[2]) noexcept;
// Reads all that waits in the non-blocking pipe end FD, so the next poll waits again.
void drainPipe(int fd) noexcept;

}  // namespace fragtraj

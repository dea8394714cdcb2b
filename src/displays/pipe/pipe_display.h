// The pipe display, for scripted use and tests: keys are the bytes of
// standard input, boxes are answered from them, and the final screen is
// written to standard output when the program ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "displays/common/display.h"

namespace fragtraj {

class PipeDisplay final : public Display {
 public:
  PipeDisplay(int inputFd, int outputFd);
  ~PipeDisplay() override;

  void run(Console& console, std::atomic<bool>& programEnded) override;
  void close(Console& console) override;
  void wake() override;
  void boxChanged(Console&) override { wake(); }
  // Keys come as fast as the program takes them: its wait ends with the next.
  void waitForKey(KeyQueue& keys, std::chrono::milliseconds duration) override { keys.waitForKey(duration); }
  bool inputEnded() const override { return inputEnded_.load(std::memory_order_acquire); }
  void lastWords(const Console& console, const char* caption, const char* message) noexcept override;
  int finalStatus(int status) override;

 private:
  // Queues a key, waiting while the queue is full: a pipe is not a typist.
  bool deliver(Console& console, const std::atomic<bool>& programEnded, Key key);
  // Writes an open box once and answers it from the waiting keys.
  void serveBox(Console& console);
  // Until input, a wake or the timeout; true when input is ready.
  bool waitForInput(int timeoutMs);
  void writeLine(Console& console, const std::string& line);
  // Writes all of text unless the output fails, or, once a stop is asked for,
  // stays full for a while: a reader that does not read holds up no stop.
  void writeOut(const Console& console, const char* text, std::size_t length);

  int inputFd_;
  int outputFd_;
  bool outputOpen_ = true;  // false once a write failed or was given up
  int writeError_ = 0;      // errno of a failed write other than a reader gone
  int wakeFds_[2] = {-1, -1};  // a byte here ends the wait: a box, or the program's end
  bool inputDone_ = false;     // display side: the last key is queued
  unsigned boxWritten_ = 0;    // display side: the serial of the box last written
  std::atomic<bool> inputEnded_{false};  // set after the last key is queued
};

}  // namespace fragtraj

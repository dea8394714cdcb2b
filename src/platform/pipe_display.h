// The pipe display, for scripted use and tests: keys are the bytes of
// standard input, boxes are answered from them, and the final screen is
// written to standard output when the program ends.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/display.h"

namespace fragtraj {

class PipeDisplay final : public Display {
 public:
  PipeDisplay(int inputFd, std::FILE* output);
  ~PipeDisplay() override;

  void run(Console& console, std::atomic<bool>& programEnded) override;
  void close(Console& console) override;
  void wake() override;

  BoxAnswer showMessageBox(const MessageBoxRequest& box, Console& console) override;
  void sleepFor(std::chrono::milliseconds duration) override;
  bool inputEnded() const override { return inputEnded_.load(std::memory_order_acquire); }

 private:
  // Queues a key, waiting while the queue is full: a pipe is not a typist.
  bool deliver(Console& console, const std::atomic<bool>& programEnded, Key key);
  void writeLine(const std::string& line);

  int inputFd_;
  std::FILE* output_;
  int wakeFds_[2] = {-1, -1};  // a byte here ends the wait for input at the program's end
  std::atomic<bool> inputEnded_{false};  // set after the last key is queued
};

// The screen as text: one line per row, code page 437 as UTF-8, trailing spaces removed.
std::string screenText(const TextScreen& screen);

}  // namespace fragtraj

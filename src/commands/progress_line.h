// The progress line on standard error: cases (or fragments) done, rate and time left, shown
// only on a terminal and only once the work has taken more than a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace fragtraj {

class ProgressLine {
 public:
  // ENABLED false: never shows anything (not a terminal, or --quiet). UNITS
  // names what is counted ("cases", "fragments").
  ProgressLine(bool enabled, std::string command, std::string units = "cases");
  ~ProgressLine();
  // After each case; DONE/TOTAL bytes of the input when its size is known.
  void update(long done, std::uint64_t doneBytes, std::uint64_t totalBytes);
  // Takes the line away before another message is written to standard error.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  std::string command_;
  std::string units_;
  Clock::time_point start_;
  Clock::time_point lastShown_;
  bool shown_ = false;
  std::size_t width_ = 0;
};

// Whether standard error is a terminal.
bool standardErrorIsTerminal();

}  // namespace fragtraj

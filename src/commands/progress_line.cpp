// Drawn with a carriage return over itself; no other control bytes.
#include "commands/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace fragtraj {
namespace {

// Rewrites one status line on standard error in place. update() pads each new line over the longer
// one before it and keeps its width, which clear() needs to blank it. The destructor clears too,
// so the line does not outlast its object.
constexpr auto firstShown = std::chrono::seconds(1);
constexpr auto redrawEvery = std::chrono::milliseconds(250);

std::string clockText(double seconds) {
  const long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

}  // namespace

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

ProgressLine::ProgressLine(bool enabled, std::string command, std::string units)
    : enabled_(enabled), command_(std::move(command)), units_(std::move(units)), start_(Clock::now()), lastShown_(start_) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::update(long done, std::uint64_t doneBytes, std::uint64_t totalBytes) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // After clear() the next update draws at once, since the wait between redraws holds only while a
  // line is shown. The first second's silence also keeps the division by seconds away from zero.
  if (now - start_ < firstShown || (shown_ && now - lastShown_ < redrawEvery)) return;
  lastShown_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = "fragtraj " + command_ + ": " + std::to_string(done) + " " + units_ + ", " +
                     std::to_string(static_cast<long>(static_cast<double>(done) / seconds)) + " " + units_ + "/s";
  if (totalBytes > 0 && doneBytes > 0) {
    // With a quarter read after 10 s, part is 0.25 and 10 * 0.75 / 0.25 gives "0:00:30 left".
    const double part = static_cast<double>(doneBytes) / static_cast<double>(totalBytes);
    line += ", " + clockText(seconds * (1 - part) / part) + " left";
  }
  const std::size_t length = line.size();
  if (line.size() < width_) line.append(width_ - line.size(), ' ');
  // The length without padding: the spaces have already wiped the older tail.
  width_ = length;
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::clear() {
  if (!shown_) return;
  std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(stderr);
  shown_ = false;
  width_ = 0;
}

}  // namespace fragtraj

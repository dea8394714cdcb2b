// The console operations: range checks, faults, publishing frames, waiting.
#include "console/console.h"

#include <climits>
#include <cmath>

namespace fragtraj {

using namespace std::chrono_literals;

int wholeNumber(float value) {
  // The floating-point environment rounds to nearest, halves to even.
  const double rounded = std::nearbyint(static_cast<double>(value));
  if (!(rounded >= INT_MIN + 1.0 && rounded <= INT_MAX)) return INT_MIN;
  return static_cast<int>(rounded);
}

void Console::requestStop() {
  stopRequested_.store(true, std::memory_order_seq_cst);
  faults_.requestCheck();
}

void Console::publish() {
  frames_.publish(screen_);
  host_.frameReady();
}

void Console::clearScreen() {
  if (faultPending()) return;
  fragtraj::clearScreen(screen_);
  publish();
}

void Console::setColours(int foreground, int background) {
  if (faultPending()) return;
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    faults_.raiseFault(illegalFunctionCall);
    return;
  }
  screen_.currentForeground = foreground;
  screen_.currentBackground = background % 8;
}

void Console::placeCursor(int row, int column) {
  if (faultPending()) return;
  const bool rowInRange =
      row >= screen_.regionTop && (row <= screen_.regionBottom || row == screenRows);
  if (!rowInRange || column < 1 || column > screenColumns) {
    faults_.raiseFault(illegalFunctionCall);
    return;
  }
  screen_.cursorRow = row;
  screen_.cursorColumn = column;
  screen_.lineBreakPending = false;
  publish();
}

void Console::fitText(int length) {
  if (faultPending()) return;
  if (screen_.lineBreakPending || screen_.cursorColumn == 1) return;
  if (screen_.cursorColumn + length - 1 > screenColumns) newLine();
}

void Console::writeText(std::string_view text, bool endLine) {
  if (faultPending()) return;
  fragtraj::writeText(screen_, text, endLine, [this] {
    publish();  // what was written before the bell shows during its pause
    pause(250ms);
  });
  publish();
}

void Console::newLine() {
  if (faultPending()) return;
  fragtraj::newLine(screen_);
  publish();
}

std::optional<Key> Console::readKey() {
  if (faultPending()) return std::nullopt;
  return keys_.pop();
}

void Console::discardKeys() {
  if (faultPending()) return;
  keys_.clear();
}

void Console::endOfRunWait() {
  screen_.regionTop = screenRows;
  screen_.regionBottom = screenRows;
  screen_.cursorRow = screenRows;
  screen_.cursorColumn = 1;
  screen_.lineBreakPending = false;
  writeText("", true);  // blanks row 25 by the line-break rule
  writeText("Press any key to continue", false);
  discardKeys();
  for (;;) {
    if (keyWaitInterrupted()) {
      faults_.afterStatement(690);  // a stop, or a critical fault asked for meanwhile
      throw RunEnded{0};
    }
    if (readKey()) throw RunEnded{0};
    pause(100ms);
  }
}

void Console::setCursorVisible(bool visible) {
  screen_.cursorVisible = visible;
  publish();
}

void Console::replaceScreen(const TextScreen& screen) {
  screen_ = screen;
  publish();
}

bool Console::keyWaitInterrupted() {
  if (waitInterrupted()) return true;
  // Input ended is read first: every key sent before the end is then visible.
  if (host_.inputEnded() && keys_.empty()) {
    requestStop();
    return true;
  }
  return false;
}

void Console::pause(std::chrono::milliseconds duration) {
  constexpr auto slice = 10ms;  // a stop request cuts the pause short within this
  while (duration > 0ms && !waitInterrupted()) {
    const auto step = duration < slice ? duration : slice;
    host_.sleepFor(step);
    duration -= step;
  }
}

void Console::waitForKey(std::chrono::milliseconds duration) {
  if (!waitInterrupted()) host_.waitForKey(keys_, duration);
}

BoxAnswer Console::showMessageBox(const MessageBoxRequest& box) {
  boxes_.post(box);
  host_.boxChanged(*this);
  constexpr auto slice = 10ms;  // a stop request ends the wait within this
  for (;;) {
    if (const auto answer = boxes_.waitForAnswer(slice)) return *answer;
    if (waitInterrupted()) {
      boxes_.withdraw();
      host_.boxChanged(*this);
      return BoxAnswer::notShown;
    }
  }
}

}  // namespace fragtraj

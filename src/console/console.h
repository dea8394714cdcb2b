// The text console as the run sees it: the screen, the key queue, the stop
// request and the fault state, with the operations the screens use. The
// display side is reached only through ConsoleHost. No display code here.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string_view>

#include "console/box_slot.h"
#include "base/fault_state.h"
#include "console/frame_mailbox.h"
#include "console/key_queue.h"
#include "console/text_screen.h"

namespace fragtraj {

class Console;

// The display side, as the program's thread calls it.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // The console's box slot changed (a box was posted or withdrawn): the
  // display shows or closes it and, once answered, posts the answer there.
  virtual void boxChanged(Console& console) = 0;
  // One pause of the key polling or the bell.
  virtual void sleepFor(std::chrono::milliseconds duration) = 0;
  // The key polling's pause: a display that feeds keys as fast as they are
  // read (a pipe) ends it as soon as a key is in KEYS.
  virtual void waitForKey(KeyQueue& keys, std::chrono::milliseconds duration) {
    (void)keys;
    sleepFor(duration);
  }
  // True once no key can ever arrive again (a pipe's end of input).
  virtual bool inputEnded() const { return false; }
  // A new frame has been published.
  virtual void frameReady() {}
};

// A coordinate, colour or count held as a single, rounded halves-to-even.
// Values that are no whole number in int's range give a value every check refuses.
int wholeNumber(float value);

class Console final : public FaultReporter {
 public:
  explicit Console(ConsoleHost& host) : host_(host) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The program's thread alone reads and writes these.
  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }
  FaultState& faults() { return faults_; }
  ConsoleHost& host() { return host_; }
  // Shared with the display side.
  KeyQueue& keys() { return keys_; }
  FrameMailbox& frames() { return frames_; }
  // While a box is open the program's thread reads no keys: the display side
  // may then take the keys waiting in the queue to answer it.
  BoxSlot& boxes() { return boxes_; }

  // Any thread: closing the window, Alt+F4, Ctrl+Break, SIGINT, SIGTERM.
  void requestStop();
  bool stopRequested() const override { return stopRequested_.load(std::memory_order_seq_cst); }
  // A wait (for a key or a box's answer) is to end: a stop, or a critical
  // fault asked for from outside, which the check after it then raises.
  bool waitInterrupted() const { return stopRequested() || faults_.criticalFaultRequested(); }

  void clearScreen();
  void setColours(int foreground, int background);
  void placeCursor(int row, int column);
  void fitText(int length);
  void writeText(std::string_view text, bool endLine);
  void newLine();
  std::optional<Key> readKey();
  void discardKeys();
  [[noreturn]] void endOfRunWait();

  void setCursorVisible(bool visible);
  // Puts a screen built on a copy back in one step.
  void replaceScreen(const TextScreen& screen);
  // While the program waits for a key: true when the wait is to end because
  // a stop or a critical fault was requested (or, at the end of input, a
  // stop is requested now). The check after the waiting statement acts on it.
  bool keyWaitInterrupted();
  // A pause that a stop request cuts short.
  void pause(std::chrono::milliseconds duration);
  // At most DURATION, less when a key comes first (as the display allows).
  void waitForKey(std::chrono::milliseconds duration);

  // Posts the box and waits for its answer; withdraws it and returns
  // notShown as soon as the wait is interrupted.
  BoxAnswer showMessageBox(const MessageBoxRequest& box) override;

 private:
  bool faultPending() const { return faults_.pendingFault() != 0; }
  void publish();

  ConsoleHost& host_;
  TextScreen screen_;
  KeyQueue keys_;
  FrameMailbox frames_;
  BoxSlot boxes_;
  FaultState faults_{*this};
  std::atomic<bool> stopRequested_{false};
};

}  // namespace fragtraj

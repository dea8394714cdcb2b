// Signals, all taken by one watcher thread: SIGINT, SIGTERM and SIGHUP request
// a stop, SIGWINCH reports a resize, SIGTSTP gives the terminal back and stops
// the process (SIGCONT takes it again), and the signals whose default action
// ends the process first give the terminal back, then end it as that signal
// does. SIGFPE becomes critical fault 11.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace fragtraj {

// Before any thread starts: the watched signals go to the watcher only.
void blockWatchedSignals();

struct SignalActions {
  std::function<void()> stop;
  std::function<void()> resize;
  std::function<void()> suspend;  // before the process stops
  std::function<void()> resume;   // after it has been continued
  std::function<void()> giveBack;  // before a signal ends the process
};

// The watcher thread: runs the actions for the watched signals until it is
// destroyed, so nothing it calls can outlive the watcher's owner.
class SignalWatcher {
 public:
  explicit SignalWatcher(SignalActions actions);
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  std::atomic<bool> finishing_{false};  // the SIGUSR1 that follows is our own
  std::thread thread_;
};

// Before any thread starts: the arithmetic trap lands in runProgram's thread.
void installArithmeticTrap();

}  // namespace fragtraj

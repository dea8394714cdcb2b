// Signals: SIGINT, SIGTERM and SIGHUP request a stop, SIGWINCH reports a
// resize, all taken by one watcher thread; SIGFPE becomes critical fault 11.
#pragma once

#include <functional>
#include <thread>

namespace fragtraj {

// Before any thread starts: the stop and resize signals go to the watcher only.
void blockWatchedSignals();

// The watcher thread: runs the callbacks for the watched signals until it is
// destroyed, so nothing it calls can outlive the watcher's owner.
class SignalWatcher {
 public:
  SignalWatcher(std::function<void()> onStop, std::function<void()> onResize);
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  std::thread thread_;
};

// Before any thread starts: the arithmetic trap lands in runProgram's thread.
void installArithmeticTrap();

}  // namespace fragtraj

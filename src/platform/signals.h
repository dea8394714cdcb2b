// Signals: SIGINT, SIGTERM and SIGHUP request a stop, SIGWINCH reports a
// resize, all taken by one watcher thread; SIGFPE becomes critical fault 11.
#pragma once

#include <functional>

namespace fragtraj {

// Before any thread starts: the stop and resize signals go to the watcher only.
void blockWatchedSignals();

// Starts the watcher thread (it runs for the life of the process).
void watchSignals(std::function<void()> onStop, std::function<void()> onResize);

// Before any thread starts: the arithmetic trap lands in runProgram's thread.
void installArithmeticTrap();

}  // namespace fragtraj

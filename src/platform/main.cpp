// fragtraj: picks the display, runs the calculation on the program's thread
// beside it, and exits with the status the run ended with.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/display.h"
#include "platform/pipe_display.h"
#include "platform/program_thread.h"
#include "platform/signals.h"
#include "platform/terminal_display.h"
#include "platform/window_display.h"

namespace {

// The display's loop keeps the main thread while a second thread calculates, and both work on one
// Console. The end of the run travels through programEnded, which is stored, notified and followed
// by wake(), so it reaches a display that sleeps on the atomic as well as one blocked in a poll.
bool inputIsPipeOrFile() {
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) != 0) return false;
  return S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode);
}

std::unique_ptr<fragtraj::Display> chooseDisplay() {
  // Tested first, so redirected input gets the pipe display even where a window could open. A
  // character device such as /dev/null is neither kind and falls through.
  if (inputIsPipeOrFile())
    return std::make_unique<fragtraj::PipeDisplay>(STDIN_FILENO, stdout);
  if (auto window = fragtraj::openWindowDisplay()) return window;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return fragtraj::openTerminalDisplay();
  return nullptr;
}

}  // namespace

int main() {
  using namespace fragtraj;
  blockWatchedSignals();
  installArithmeticTrap();
  std::unique_ptr<Display> display = chooseDisplay();
  if (!display) {
    std::fputs("fragtraj: no display: no window can be opened and standard input is "
               "neither a terminal nor a pipe\n", stderr);
    return 1;
  }
  Console console(*display);
  // Declared after console and display, so destroyed before them: its thread is joined while what
  // the callbacks use still exists.
  const SignalWatcher signals([&console] { console.requestStop(); },
                              [&display] { display->resized(); });

  std::atomic<bool> programEnded{false};
  int exitStatus = 0;
  std::thread program([&] {
    exitStatus = runProgram(console);
    programEnded.store(true);
    programEnded.notify_all();
    display->wake();
  });
  display->run(console, programEnded);
  // The join also makes the plain int exitStatus safe to read here.
  program.join();
  display->close(console);
  return exitStatus;
}

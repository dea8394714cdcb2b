// Raw mode, the alternate screen and their undoing. The saved state is the
// process's one terminal, so it lives here, written once before any thread reads it.
#include "displays/terminal/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "displays/common/display.h"

namespace fragtraj {

namespace {

// Alternate screen, cleared, cursor hidden until a frame shows it, blinking underline.
constexpr char enterSequence[] = "\x1b[?1049h\x1b[0m\x1b[2J\x1b[?25l\x1b[3 q";
// Plain colours, the user's own cursor shape, cursor shown, main screen back.
constexpr char leaveSequence[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";

struct SavedTerminal {
  termios settings{};
  int inputFd = -1;
  int outputFd = -1;
  std::atomic<bool> active{false};  // raw mode and alternate screen are on
};

SavedTerminal saved;

// Signals that end the process on the spot; the previous handler (the default,
// or a sanitizer's) is put back and the signal raised again after restoring.
constexpr int crashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGQUIT};
struct sigaction previousActions[sizeof crashSignals / sizeof crashSignals[0]];

void onCrashSignal(int signal) {
  leaveTerminalMode();
  for (size_t i = 0; i < sizeof crashSignals / sizeof crashSignals[0]; ++i)
    if (crashSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  raise(signal);
}

std::terminate_handler previousTerminate = nullptr;

void onTerminate() {
  leaveTerminalMode();
  if (previousTerminate) previousTerminate();
  std::abort();
}

void installSafetyNets() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(leaveTerminalMode);
  previousTerminate = std::set_terminate(onTerminate);
  struct sigaction action {};
  action.sa_handler = onCrashSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < sizeof crashSignals / sizeof crashSignals[0]; ++i)
    sigaction(crashSignals[i], &action, &previousActions[i]);
}

termios rawSettings(termios settings) {
  // No echo, no line editing, no signals from keys (Ctrl+C arrives as byte 3),
  // no flow control, no CR/LF translation either way, 8-bit bytes.
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag |= CS8;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

bool enterTerminalMode(int inputFd, int outputFd) {
  if (saved.active.load()) return true;
  if (tcgetattr(inputFd, &saved.settings) != 0) return false;
  saved.inputFd = inputFd;
  saved.outputFd = outputFd;
  installSafetyNets();
  const termios raw = rawSettings(saved.settings);
  // TCSANOW: keys typed before the start are kept, and nothing waits on output.
  if (tcsetattr(inputFd, TCSANOW, &raw) != 0) return false;
  saved.active.store(true);
  writeAll(outputFd, enterSequence, sizeof enterSequence - 1);
  return true;
}

void leaveTerminalMode() {
  if (!saved.active.exchange(false)) return;
  writeAll(saved.outputFd, leaveSequence, sizeof leaveSequence - 1);
  tcsetattr(saved.inputFd, TCSANOW, &saved.settings);
}

}  // namespace fragtraj

// Picks the display, runs the calculation on the program's thread beside it,
// and returns the status the run ended with.
#include "program/start.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "base/message_text.h"
#include "displays/common/display.h"
#include "program/program_thread.h"
#include "program/signals.h"
#include "program/window_module.h"
#include "displays/pipe/pipe_display.h"
#include "displays/terminal/terminal_display.h"

namespace fragtraj {

namespace {

constexpr int usageStatus = 2;
// The least stack the program runs in (its deepest frames, with room to spare).
constexpr rlim_t leastStack = 64 * 1024;

// A critical fault outside the run: one line, the critical status.
int sayCritical(unsigned code) {
  Display::writeCriticalLine("Critical Error", FaultState::faultText(code).data());
  return criticalFaultExitStatus;
}

// The same once a display is open: it gives back what it took first.
int endCritically(Display& display, unsigned code) {
  display.giveBack();
  return sayCritical(code);
}

// Closed standard descriptors are taken by /dev/null, so that nothing the
// program opens lands on them; a closed output stays unwritable (read-only).
void occupyClosedDescriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

bool stackTooSmall(rlim_t& limit) {
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY) return false;
  limit = stack.rlim_cur;
  return limit < leastStack;
}

// Put together by hand: fprintf to standard error takes an 8 KB buffer off
// the stack, more than the smallest stacks have left.
void sayStackTooSmall(rlim_t limit) {
  char line[128];
  char* end = line;
  const auto put = [&end](std::string_view text) { end = std::copy(text.begin(), text.end(), end); };
  const auto number = [&end](unsigned long value) { end = std::to_chars(end, end + 24, value).ptr; };
  put("fragtraj: the stack limit (");
  number(static_cast<unsigned long>(limit / 1024));
  put(" KB) is below the ");
  number(static_cast<unsigned long>(leastStack / 1024));
  put(" KB the program needs\n");
  writeAll(STDERR_FILENO, line, static_cast<std::size_t>(end - line));
}

// Sockets are byte streams as pipes are (inetd, socket activation, socat).
bool inputIsStream() {
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) != 0) return false;
  return S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode) || S_ISSOCK(status.st_mode);
}

// One line on standard error; what came from outside shows no control bytes.
void say(std::string_view lead, const std::string& reason) {
  std::string line = "fragtraj: ";
  line += lead;
  for (char c : reason) {
    const auto byte = static_cast<unsigned char>(c);
    line += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

// The terminal display on standard input and output where they are terminals,
// on the controlling terminal otherwise; its final screen goes to standard
// output either way (so `fragtraj > run.txt` keeps the run).
std::unique_ptr<Display> terminalDisplay(std::string& whyNot) {
  TerminalPlace place{STDIN_FILENO, STDOUT_FILENO, STDOUT_FILENO, -1};
  const bool inputTerminal = isatty(STDIN_FILENO), outputTerminal = isatty(STDOUT_FILENO);
  if (!inputTerminal || !outputTerminal) {
    place.ownedFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (place.ownedFd < 0) {
      whyNot = std::string(inputTerminal ? "standard output" : "standard input") +
               " is no terminal and there is no controlling terminal (/dev/tty: " +
               std::strerror(errno) + ")";
      return nullptr;
    }
    if (!inputTerminal) place.inputFd = place.ownedFd;
    if (!outputTerminal) place.outputFd = place.ownedFd;
  }
  std::unique_ptr<Display> display = openTerminalDisplay(place, &whyNot);
  if (!display && place.ownedFd >= 0) close(place.ownedFd);
  return display;
}

// With no stream on standard input, the first display that fits: a window,
// else the terminal that standard input is. A window module refused for its
// interface is said in a line of its own before the terminal takes over.
std::unique_ptr<Display> firstThatFits(std::string& whyNot) {
  WindowAttempt window = openWindowDisplay();
  if (window.display) return std::move(window.display);
  if (isatty(STDIN_FILENO)) {
    std::string terminalWhyNot;
    if (auto terminal = terminalDisplay(terminalWhyNot)) {
      if (window.refused) say("", window.whyNot);
      return terminal;
    }
    whyNot = "no window can be opened (" + window.whyNot + ") and no terminal (" + terminalWhyNot + ")";
    return nullptr;
  }
  whyNot = "standard input is neither a terminal, a pipe, a socket nor a file, and no window "
           "can be opened: " + window.whyNot;
  return nullptr;
}

// The display named by the choice, or the reason it cannot start.
std::unique_ptr<Display> chosenDisplay(DisplayChoice choice, std::string& lead, std::string& whyNot) {
  // Left to choose, a stream on standard input always takes the pipe.
  if (choice == DisplayChoice::automatic && inputIsStream()) choice = DisplayChoice::pipe;
  switch (choice) {
    case DisplayChoice::pipe:
      return std::make_unique<PipeDisplay>(STDIN_FILENO, STDOUT_FILENO);
    case DisplayChoice::window: {
      lead = "the window display cannot start: ";
      WindowAttempt window = openWindowDisplay();
      whyNot = std::move(window.whyNot);
      return std::move(window.display);
    }
    case DisplayChoice::terminal:
      lead = "the terminal display cannot start: ";
      return terminalDisplay(whyNot);
    case DisplayChoice::automatic:
      break;
  }
  lead = "no display: ";
  return firstThatFits(whyNot);
}

// The run beside the display. Whatever fails here (no memory for the
// console, no thread, a display that cannot go on) ends as a critical fault:
// the display gives back what it took, one line says so, status 1.
int runOn(Display& display) {
  std::unique_ptr<Console> owned;  // off the stack: the program runs in a small one
  try {
    owned = std::make_unique<Console>(display);
  } catch (const std::bad_alloc&) {
    return endCritically(display, otherOutOfMemory);
  }
  Console& console = *owned;
  setCriticalExitDisplay(&display, &console);
  std::atomic<bool> programEnded{false};
  int exitStatus = 0;
  bool displayFailed = false;
  try {
    const SignalWatcher signals(SignalActions{
        [&console] { console.requestStop(); }, [&display] { display.resized(); },
        [&display] { display.suspend(); }, [&display] { display.resume(); },
        [&display] { display.giveBack(); }});
    std::thread program([&] {
      exitStatus = runProgram(console);
      programEnded.store(true);
      programEnded.notify_all();
      display.wake();
    });
    try {
      display.run(console, programEnded);
    } catch (const std::exception&) {
      // The display cannot go on: the run is stopped and its end awaited, so
      // that everything unwinds as on any other way out.
      displayFailed = true;
      console.requestStop();
      programEnded.wait(false);
    }
    program.join();
  } catch (const std::exception&) {  // no thread could be made: the run never started
    displayFailed = true;
  }
  try {
    display.close(console);
  } catch (const std::exception&) {
    displayFailed = true;
  }
  setCriticalExitDisplay(nullptr, nullptr);
  if (displayFailed || criticalReportLost()) return endCritically(display, otherOutOfMemory);
  return display.finalStatus(exitStatus);
}

}  // namespace

int startDisplays(DisplayChoice choice) {
  occupyClosedDescriptors();
  if (rlim_t limit = 0; stackTooSmall(limit)) {
    sayStackTooSmall(limit);
    return 1;
  }
  if (choice == DisplayChoice::automatic) {
    // The command line reads the variable itself; with no argument it is read here.
    if (const char* named = std::getenv("FRAGTRAJ_DISPLAY"); named && *named) {
      const auto namedChoice = displayNamed(named);
      if (!namedChoice) {
        say("FRAGTRAJ_DISPLAY must be window, terminal or pipe, not ", quotedForMessage(named));
        return usageStatus;
      }
      choice = *namedChoice;
    }
  }
  blockWatchedSignals();
  installArithmeticTrap();
  std::string lead, whyNot;
  std::unique_ptr<Display> display;
  try {
    display = chosenDisplay(choice, lead, whyNot);
  } catch (const std::bad_alloc&) {
    return sayCritical(otherOutOfMemory);
  }
  if (!display) {
    say(lead, whyNot);
    return 1;
  }
  return runOn(*display);
}

}  // namespace fragtraj

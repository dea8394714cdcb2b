// Loads the window module and opens its window, SDL's own talk kept quiet.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "program/window_module.h"
#include "modules/module_loader.h"

namespace fragtraj {

namespace {

// A desktop window needs an X or Wayland display; without one, SDL and its
// libraries are not even loaded.
bool desktopAvailable() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// Standard error goes nowhere while it lives (only the main thread runs yet).
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    saved_ = nowhere >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
    if (saved_ >= 0) dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) close(nowhere);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<Display> openWindowDisplay(std::string* whyNot) {
  std::string reason;
  std::unique_ptr<Display> display;
  if (!desktopAvailable()) {
    reason = "neither DISPLAY nor WAYLAND_DISPLAY names a desktop display";
  } else {
    const QuietStandardError quiet;
    void* module = loadModule(FRAGTRAJ_WINDOW_MODULE, reason);
    if (module) {
      using Open = Display* (*)();
      const auto open = reinterpret_cast<Open>(dlsym(module, "fragtrajOpenWindowDisplay"));
      display.reset(open ? open() : nullptr);
      using Error = const char* (*)();
      const auto error = reinterpret_cast<Error>(dlsym(module, "fragtrajWindowError"));
      const char* said = !display && error ? error() : nullptr;
      if (!display) reason = std::string("no window can be opened") + (said && *said ? ": " : "") + (said ? said : "");
    } else {
      reason = "the window module cannot be loaded: " + reason;
    }
  }
  if (!display && whyNot) *whyNot = reason;
  return display;
}

}  // namespace fragtraj

// Loads the window module, checks the interface it was built against, and
// opens its window, SDL's own talk kept quiet.
#include "program/window_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "displays/common/window_interface.h"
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

template <typename Function>
Function entryPoint(void* module, const char* name) {
  return reinterpret_cast<Function>(dlsym(module, name));
}

// Why a module built against another interface (or one that names none) is
// not used, naming both interfaces and where the module is.
std::string refusal(const std::string& path, const decltype(&fragtrajWindowInterfaceVersion) version) {
  const std::string module = "the window module " + std::filesystem::path(path).lexically_normal().string();
  const std::string ours = "this program's is " + std::to_string(windowInterfaceVersion);
  if (!version) return module + " names no window interface version; " + ours;
  return module + " is built for window interface " + std::to_string(version()) + "; " + ours;
}

// The window of a loaded module, or why there is none.
WindowAttempt openWindowOf(void* module, const std::string& path) {
  WindowAttempt attempt;
  const auto version = entryPoint<decltype(&fragtrajWindowInterfaceVersion)>(module, "fragtrajWindowInterfaceVersion");
  if (!version || version() != windowInterfaceVersion) {
    attempt.whyNot = refusal(path, version);
    attempt.refused = true;
    dlclose(module);  // nothing of it has run but its loading
    return attempt;
  }
  const auto open = entryPoint<decltype(&fragtrajOpenWindowDisplay)>(module, "fragtrajOpenWindowDisplay");
  attempt.display.reset(open ? open() : nullptr);
  if (attempt.display) return attempt;
  const auto error = entryPoint<decltype(&fragtrajWindowError)>(module, "fragtrajWindowError");
  const char* said = error ? error() : nullptr;
  attempt.whyNot = std::string("no window can be opened") + (said && *said ? ": " : "") + (said ? said : "");
  return attempt;
}

}  // namespace

WindowAttempt openWindowDisplay() {
  if (!desktopAvailable()) return {nullptr, "neither DISPLAY nor WAYLAND_DISPLAY names a desktop display"};
  const QuietStandardError quiet;
  std::string reason, path;
  void* module = loadModule(windowModuleFileName, reason, &path);
  if (!module) return {nullptr, "the window module cannot be loaded: " + reason};
  return openWindowOf(module, path);
}

}  // namespace fragtraj

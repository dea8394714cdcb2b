// Loads the window module from beside the executable (the build) or from
// the library folder next to its bin folder (an install).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "displays/common/window_module.h"

namespace fragtraj {

namespace {

std::string executableFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string folder(path, static_cast<std::size_t>(length));
  return folder.substr(0, folder.rfind('/') + 1);
}

void* loadWindowModule(std::string& error) {
  const std::string folder = executableFolder();
  if (folder.empty()) {
    error = "the program's own folder is unknown";
    return nullptr;
  }
  for (const char* place : {FRAGTRAJ_WINDOW_MODULE, "../" FRAGTRAJ_MODULE_DIR "/" FRAGTRAJ_WINDOW_MODULE}) {
    if (void* module = dlopen((folder + place).c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    if (error.empty()) error = dlerror();  // the first place's reason: the build's own
  }
  return nullptr;
}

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
    void* module = loadWindowModule(reason);  // kept loaded for the life of the process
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

// Loads the window module from beside the executable (the build) or from
// the library folder next to its bin folder (an install).
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/window_display.h"

namespace fragtraj {

namespace {

std::string executableFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string folder(path, static_cast<std::size_t>(length));
  return folder.substr(0, folder.rfind('/') + 1);
}

void* loadWindowModule() {
  const std::string folder = executableFolder();
  if (folder.empty()) return nullptr;
  for (const char* place : {FRAGTRAJ_WINDOW_MODULE, "../" FRAGTRAJ_MODULE_DIR "/" FRAGTRAJ_WINDOW_MODULE}) {
    if (void* module = dlopen((folder + place).c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
  }
  return nullptr;
}

// A desktop window needs an X or Wayland display; without one, SDL and its
// libraries are not even loaded.
bool desktopAvailable() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

std::unique_ptr<Display> openWindowDisplay() {
  if (!desktopAvailable()) return nullptr;
  void* module = loadWindowModule();  // kept loaded for the life of the process
  if (!module) return nullptr;
  using Open = Display* (*)();
  const auto open = reinterpret_cast<Open>(dlsym(module, "fragtrajOpenWindowDisplay"));
  return std::unique_ptr<Display>(open ? open() : nullptr);
}

}  // namespace fragtraj

// Modules are found from the executable's own path, never from the
// environment or the current folder.
#include "modules/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace fragtraj {
namespace {

std::string executableFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string folder(path, static_cast<std::size_t>(length));
  // Keeps the final slash: /opt/bin/app gives /opt/bin/, ready for a name to be appended.
  return folder.substr(0, folder.rfind('/') + 1);
}

}  // namespace

void* loadModule(const std::string& fileName, std::string& error, std::string* loadedFrom) {
  const std::string folder = executableFolder();
  if (folder.empty()) {
    error = "the program's own folder is unknown";
    return nullptr;
  }
  for (const std::string& place : {fileName, "../" FRAGTRAJ_MODULE_DIR "/" + fileName}) {
    // The slash in the path makes dlopen open exactly this file instead of searching the library
    // paths.
    const std::string path = folder + place;
    // RTLD_NOW makes an unresolved symbol fail here, where the next place can still be tried, not
    // at a later call.
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      if (loadedFrom) *loadedFrom = path;
      return module;
    }
    if (error.empty()) error = dlerror();
  }
  return nullptr;
}

}  // namespace fragtraj

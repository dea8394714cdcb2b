// Two names are one file when they come to one path. An input is read
// through its links, so its path is the file the links lead to; an output
// replaces the link at its own name, so only its folder's links count.
#include "records/run_files.h"

#include <sys/stat.h>

#include <vector>

#include "records/command_errors.h"

namespace fragtraj {
namespace {

// A device or a pipe: any number of names may write it.
bool isStream(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
}

std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

std::filesystem::path outputPlace(const std::filesystem::path& path) {
  const std::filesystem::path absolute = resolved(path.parent_path().empty() ? "." : path.parent_path());
  return absolute / path.filename();
}

}  // namespace

void refuseSharedFiles(std::span<const RunFile> inputs, std::span<const RunFile> outputs) {
  std::vector<std::pair<const RunFile*, std::filesystem::path>> seen;
  for (const RunFile& input : inputs) seen.emplace_back(&input, resolved(input.path));
  for (const RunFile& output : outputs) {
    if (isStream(output.path)) continue;
    const std::filesystem::path place = outputPlace(output.path);
    for (const auto& [other, otherPlace] : seen) {
      if (place == otherPlace)
        throw UsageError(output.option, "a file apart from " + other->what, output.path.string());
    }
    seen.emplace_back(&output, place);
  }
}

}  // namespace fragtraj

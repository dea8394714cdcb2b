// Two names are one file when they come to one path. An input is read
// through its links, so its path is the file the links lead to; an output
// replaces the link at its own name, so only its folder's links count.
#include "records/run_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "records/command_errors.h"
#include "records/output_target.h"

namespace fragtraj {
namespace {

// Written in place (a device, a pipe, a descriptor): any number of names may write it.
bool isWrittenInPlace(const std::filesystem::path& path) {
  return classifyOutputTarget(path, LinkAtTarget::followedToStream).kind != TargetKind::replacedFile;
}

// A file that the output would rename over while standard output, redirected
// to it, still writes the old one: the records would be lost.
bool isStandardOutput(const std::filesystem::path& path) {
  struct stat out {}, file {};
  return ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) && ::stat(path.c_str(), &file) == 0 &&
         out.st_dev == file.st_dev && out.st_ino == file.st_ino;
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
    if (isWrittenInPlace(output.path)) continue;
    if (isStandardOutput(output.path))
      throw UsageError(output.option, "a file apart from standard output", output.path.string());
    const std::filesystem::path place = outputPlace(output.path);
    for (const auto& [other, otherPlace] : seen) {
      if (place == otherPlace)
        throw UsageError(output.option, "a file apart from " + other->what, output.path.string());
    }
    seen.emplace_back(&output, place);
  }
}

}  // namespace fragtraj

// Two names are one file when they resolve to one path, or to one inode.
#include "records/run_files.h"

#include <sys/stat.h>

#include <optional>
#include <vector>

#include "records/command_errors.h"

namespace fragtraj {
namespace {

struct FileIdentity {
  bool stream = false;             // a device or a pipe: many may write it
  std::filesystem::path resolved;  // absolute, links resolved as far as they exist
  std::optional<std::pair<dev_t, ino_t>> inode;

  bool sameAs(const FileIdentity& other) const {
    if (stream || other.stream) return false;
    return resolved == other.resolved || (inode && other.inode && *inode == *other.inode);
  }
};

FileIdentity identify(const std::filesystem::path& path) {
  FileIdentity identity;
  std::error_code error;
  identity.resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  if (error) identity.resolved = path.lexically_normal();
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    identity.stream = S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode);
    identity.inode = std::pair{status.st_dev, status.st_ino};
  }
  return identity;
}

}  // namespace

void refuseSharedFiles(std::span<const RunFile> inputs, std::span<const RunFile> outputs) {
  std::vector<std::pair<const RunFile*, FileIdentity>> seen;
  for (const RunFile& input : inputs) seen.emplace_back(&input, identify(input.path));
  for (const RunFile& output : outputs) {
    const FileIdentity identity = identify(output.path);
    for (const auto& [other, otherIdentity] : seen) {
      if (identity.sameAs(otherIdentity))
        throw UsageError(output.option, "a file apart from " + other->what, output.path.string());
    }
    seen.emplace_back(&output, identity);
  }
}

}  // namespace fragtraj

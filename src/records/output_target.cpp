// The names of descriptors are recognised along the whole chain of links:
// /dev/stdout leads to /proc/self/fd/1, and that to whatever fd 1 is, which
// may be a regular file that a rename would take from the shell's redirect.
#include "records/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace fragtraj {
namespace {

// Decides whether an output path is written through a descriptor of this process, in place, or by
// replacing the file. When links are to be replaced, only the path itself is looked at. Otherwise
// "-" and descriptor names, sought along the chain of links, come before the file's type, since a
// descriptor may lead to a regular file.
constexpr int maxLinks = 40;  // as the kernel's own limit on a chain of links

// The whole text must be the number: "1" gives 1, while "1x", an empty text or one too large for a
// long gives none.
std::optional<long> numberAt(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

struct DescriptorName {
  bool ours = false;
  int descriptor = -1;
};

// "/proc/PROCESS/fd/N": PROCESS is self, thread-self, a number, or
// NUMBER/task/NUMBER.
std::optional<DescriptorName> procDescriptor(std::string_view name) {
  if (!startsWith(name, "/proc/")) return std::nullopt;
  name.remove_prefix(6);
  const std::size_t fd = name.find("/fd/");
  if (fd == std::string_view::npos) return std::nullopt;
  const auto number = numberAt(name.substr(fd + 4));
  // The bound keeps the number within an int for the casts below.
  if (!number || *number > 1 << 30) return std::nullopt;
  const std::string_view process = name.substr(0, fd);
  const std::string_view pid = process.substr(0, process.find('/'));
  const std::string_view rest = process.substr(pid.size());
  // "12/task/34" splits into pid "12" and rest "/task/34"; anything else after the pid is no
  // descriptor name.
  if (!rest.empty() && !(startsWith(rest, "/task/") && numberAt(rest.substr(6)))) return std::nullopt;
  if (pid == "self" || pid == "thread-self") {
    if (!rest.empty()) return std::nullopt;
    return DescriptorName{true, static_cast<int>(*number)};
  }
  const auto processNumber = numberAt(pid);
  if (!processNumber) return std::nullopt;
  // A descriptor of another process is still reported, but its number means nothing in this one.
  return DescriptorName{*processNumber == ::getpid(), static_cast<int>(*number)};
}

std::optional<DescriptorName> descriptorNamed(std::string_view name) {
  if (name == "/dev/stdin") return DescriptorName{true, 0};
  if (name == "/dev/stdout") return DescriptorName{true, 1};
  if (name == "/dev/stderr") return DescriptorName{true, 2};
  if (startsWith(name, "/dev/fd/")) {
    const auto number = numberAt(name.substr(8));
    if (number && *number <= 1 << 30) return DescriptorName{true, static_cast<int>(*number)};
    return std::nullopt;
  }
  return procDescriptor(name);
}

// NAME with its folder's links resolved (so /dev/fd/1 reads /proc/PID/fd/1).
std::filesystem::path withFolderResolved(const std::filesystem::path& name) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(name.parent_path(), error);
  // The last part stays unresolved, so that the caller can follow that link itself and not jump
  // past a descriptor's name to the file it has open.
  return error ? name : folder / name.filename();
}

std::optional<DescriptorName> descriptorAlongLinks(const std::filesystem::path& target) {
  std::error_code error;
  std::filesystem::path name = std::filesystem::absolute(target, error).lexically_normal();
  if (error) return std::nullopt;
  for (int hop = 0; hop <= maxLinks; ++hop) {
    // Tested as spelled and again with the folder resolved: /proc/self/task/12/fd/1 matches only
    // once self has become a process number.
    if (auto found = descriptorNamed(name.string())) return found;
    name = withFolderResolved(name);
    if (auto found = descriptorNamed(name.string())) return found;
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
    const std::filesystem::path link = std::filesystem::read_symlink(name, error);
    if (error) return std::nullopt;
    // A relative link counts from the folder that holds it: "../x" in /a/b gives /a/x.
    name = (link.is_absolute() ? link : name.parent_path() / link).lexically_normal();
  }
  return std::nullopt;
}

TargetKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return TargetKind::replacedFile;
  if (S_ISDIR(mode)) return TargetKind::directory;
  // Devices, pipes and sockets are written as they are; a rename would put a regular file in their
  // place.
  return TargetKind::inPlace;
}

}  // namespace

OutputTarget classifyOutputTarget(const std::filesystem::path& target, LinkAtTarget links) {
  struct stat status {};
  if (links == LinkAtTarget::replaced) {
    if (::lstat(target.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) return {};
    return {kindOf(status.st_mode)};
  }
  if (target == "-") return {TargetKind::ownDescriptor, STDOUT_FILENO};
  if (const auto named = descriptorAlongLinks(target)) {
    if (named->ours) return {TargetKind::ownDescriptor, named->descriptor};
    // Another process's descriptor cannot be duplicated here, so its path is opened instead, and
    // cut to nothing first only when it leads to a regular file.
    const bool regular = ::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    return {TargetKind::inPlace, -1, regular};
  }
  if (::stat(target.c_str(), &status) != 0) return {};  // a new name, or a link to one
  return {kindOf(status.st_mode)};
}

}  // namespace fragtraj

// Temporary files by mkstemp, renamed when complete; their names kept where a
// signal handler can remove them.
#include "records/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "records/command_errors.h"

namespace fragtraj {
namespace {

// The temporary files alive, in fixed slots a signal handler may read: a slot
// is free, being filled, or holds a path to remove.
enum SlotState : int { freeSlot, fillingSlot, liveSlot };
constexpr std::size_t slotCount = 32;
std::array<std::atomic<int>, slotCount> slotStates{};
std::array<std::array<char, PATH_MAX>, slotCount> slotPaths{};

int claimSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < slotCount; ++i) {
    int expected = freeSlot;
    if (!slotStates[i].compare_exchange_strong(expected, fillingSlot)) continue;
    std::memcpy(slotPaths[i].data(), path.c_str(), path.size() + 1);
    slotStates[i].store(liveSlot, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;  // more files at once than slots: this one stays after a signal
}

void releaseSlot(int slot) {
  if (slot >= 0) slotStates[static_cast<std::size_t>(slot)].store(freeSlot, std::memory_order_release);
}

extern "C" void removeTemporariesAndEnd(int signal) {
  for (std::size_t i = 0; i < slotCount; ++i)
    if (slotStates[i].load(std::memory_order_acquire) == liveSlot) ::unlink(slotPaths[i].data());
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The mode a file created now would get: 0666 less the umask.
mode_t newFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target, LinkAtTarget links)
    : target_(std::move(target)), name_(printableText(target_.string())) {
  const OutputTarget kind = classifyOutputTarget(target_, links);
  switch (kind.kind) {
    case TargetKind::directory:
      fail(EISDIR);
    case TargetKind::ownDescriptor:
      fd_ = ::fcntl(kind.descriptor, F_DUPFD_CLOEXEC, 3);
      if (fd_ < 0) fail(errno);
      return;
    case TargetKind::inPlace:
      fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (kind.truncate ? O_TRUNC : 0));
      if (fd_ < 0) fail(errno);
      return;
    case TargetKind::replacedFile:
      break;
  }
  std::string pattern = target_.string() + ".partial-XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) fail(errno);
  temporary_ = pattern;
  signalSlot_ = claimSlot(pattern);
  if (::fchmod(fd_, newFileMode()) != 0) {
    const int error = errno;
    discard();  // no destructor runs for a constructor that throws
    fail(error);
  }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty() && !replaced_) ::unlink(temporary_.c_str());
  releaseSlot(signalSlot_);
  signalSlot_ = -1;
}

void OutputFile::fail(int errnoValue) const {
  throw OutputError(systemFailure("write", target_.string(), errnoValue));
}

void OutputFile::write(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd_, text.data() + done, text.size() - done);
    if (wrote >= 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (errno == EPIPE) {
      throw OutputClosed{};
    } else if (errno != EINTR) {
      fail(errno);
    }
  }
}

void OutputFile::finishWriting() {
  // Written in place, there is nothing of ours to put on disk (and /dev/null refuses fsync).
  if (!temporary_.empty() && ::fsync(fd_) != 0) fail(errno);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && errno != EINTR) fail(errno);
}

void OutputFile::replaceTarget() {
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
  replaced_ = true;
}

void OutputFile::commit() {
  finishWriting();
  replaceTarget();
}

void writeWholeFile(const std::filesystem::path& target, std::string_view text) {
  OutputFile file(target);
  file.write(text);
  file.commit();
}

namespace {

// FOLDER's exclusive lock while it lives. Where the file system has no
// locks, the set is renamed unlocked.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) throw OutputError(systemFailure("lock", folder.string(), errno));
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EBADF) break;
      const int error = errno;
      ::close(fd_);
      throw OutputError(systemFailure("lock", folder.string(), error));
    }
  }
  ~FolderLock() { ::close(fd_); }  // closing releases the lock
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

void writeFilesTogether(const std::filesystem::path& folder, std::span<const NamedOutput> files,
                        std::span<const std::string> stale) {
  std::vector<std::unique_ptr<OutputFile>> written;
  for (const NamedOutput& file : files) {
    written.push_back(std::make_unique<OutputFile>(folder / file.name));
    OutputFileBuffer buffer(*written.back());
    std::ostream stream(&buffer);
    stream.exceptions(std::ios::badbit);  // the OutputError of a failed write is passed on
    file.write(stream);
    buffer.flushBuffer();
    written.back()->finishWriting();
  }
  const FolderLock lock(folder);
  for (const auto& file : written) file->replaceTarget();
  for (const std::string& name : stale) {
    const std::filesystem::path path = folder / name;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw OutputError(systemFailure("remove", path.string(), errno));
  }
}

OutputFileBuffer::OutputFileBuffer(OutputFile& file) : file_(file), buffer_(1 << 16) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

void OutputFileBuffer::flushBuffer() {
  file_.write(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

OutputFileBuffer::int_type OutputFileBuffer::overflow(int_type c) {
  flushBuffer();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize OutputFileBuffer::xsputn(const char* text, std::streamsize count) {
  if (count >= epptr() - pptr()) {
    flushBuffer();
    if (count >= static_cast<std::streamsize>(buffer_.size())) {
      file_.write(std::string_view(text, static_cast<std::size_t>(count)));
      return count;
    }
  }
  std::memcpy(pptr(), text, static_cast<std::size_t>(count));
  pbump(static_cast<int>(count));
  return count;
}

int OutputFileBuffer::sync() {
  flushBuffer();
  return 0;
}

void removeTemporaryFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = removeTemporariesAndEnd;
  sigemptyset(&action.sa_mask);
  constexpr std::array endings{SIGINT, SIGTERM, SIGHUP};
  for (const int signal : endings) sigaddset(&action.sa_mask, signal);
  for (const int signal : endings) {
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    if (before.sa_handler != SIG_IGN) ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace fragtraj

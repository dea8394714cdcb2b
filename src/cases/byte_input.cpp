// Chunked reading with the byte-order mark removed; errors name the file.
#include "cases/byte_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cases/case_reader.h"

namespace fragtraj {
namespace {

constexpr std::size_t chunkSize = 1 << 16;

std::string errorText(int error) { return std::strerror(error); }

}  // namespace

ByteInput::ByteInput(const std::string& path) : buffer_(chunkSize) {
  if (path == "-") {
    name_ = "<stdin>";
    fd_ = STDIN_FILENO;
  } else {
    name_ = printableText(path);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw CaseInputError(name_ + ": " + errorText(errno));
    ownFd_ = true;
  }
  struct stat status {};
  if (fstat(fd_, &status) == 0 && S_ISREG(status.st_mode))
    size_ = static_cast<std::uint64_t>(status.st_size);
}

ByteInput::~ByteInput() {
  if (ownFd_) ::close(fd_);
}

bool ByteInput::fill() {
  if (atEnd_) return false;
  if (begin_ > 0 && begin_ == end_) begin_ = end_ = 0;
  if (end_ == buffer_.size()) {
    // Move the unread rest to the front, or grow when all of it is unread.
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    } else {
      buffer_.resize(buffer_.size() * 2);
    }
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      atEnd_ = true;
      return false;
    }
    if (errno != EINTR) throw CaseInputError(name_ + ": " + errorText(errno));
  }
}

std::string_view ByteInput::nextPiece() {
  if (!started_) {
    started_ = true;
    while (end_ - begin_ < 3 && fill()) {
    }
    if (end_ - begin_ >= 3 && std::memcmp(buffer_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) {
      begin_ += 3;
      consumed_ += 3;
    }
  }
  if (begin_ == end_ && !fill()) return {};
  const char* from = buffer_.data() + begin_;
  const std::size_t available = end_ - begin_;
  const void* feed = std::memchr(from, '\n', available);
  const std::size_t length =
      feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - from) + 1
                      : available;
  begin_ += length;
  consumed_ += length;
  return {from, length};
}

int ByteInput::firstNonBlankByte() {
  if (!started_) {
    // Take the mark off first; the piece taken is put back at once.
    const std::string_view piece = nextPiece();
    begin_ -= piece.size();
    consumed_ -= piece.size();
  }
  // Offsets from begin_: fill may move the unread bytes to the buffer's front.
  for (std::size_t offset = 0;; ++offset) {
    while (begin_ + offset >= end_) {
      if (!fill()) return -1;
    }
    const char c = buffer_[begin_ + offset];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return static_cast<unsigned char>(c);
  }
}

}  // namespace fragtraj

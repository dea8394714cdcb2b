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

// The buffer's starting size. It grows only for peekFirstLine, which takes nothing; nextPiece
// refills only once all is handed out.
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
  // With nothing unread, the space is reused without moving bytes. This and the move below
  // overwrite what earlier views point to.
  if (begin_ > 0 && begin_ == end_) begin_ = end_ = 0;
  if (end_ == buffer_.size()) {
    // Move the unread rest to the front, or grow when all of it is unread.
    if (begin_ > 0) {
      // After a byte-order mark begin_ is 3, so a full buffer of 65536 moves 65533 bytes down and
      // has room for 3 more; the next call doubles it.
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
    // A read interrupted by a signal is simply tried again.
    if (errno != EINTR) throw CaseInputError(name_ + ": " + errorText(errno));
  }
}

void ByteInput::takeByteOrderMark() {
  if (started_) return;
  started_ = true;
  // A pipe may deliver one byte at a time, so this reads on until three are there. Shorter input
  // ends the loop and keeps its bytes.
  while (end_ - begin_ < 3 && fill()) {
  }
  if (end_ - begin_ >= 3 && std::memcmp(buffer_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) {
    begin_ += 3;
    // Counting the mark lets consumed() reach size() at the end of a regular file.
    consumed_ += 3;
  }
}

std::string_view ByteInput::nextPiece() {
  takeByteOrderMark();
  if (begin_ == end_ && !fill()) return {};
  const char* from = buffer_.data() + begin_;
  const std::size_t available = end_ - begin_;
  const void* feed = std::memchr(from, '\n', available);
  const std::size_t length =
      feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - from) + 1
                      : available;
  // Adds up across calls, because a line that crosses the buffer's end comes out in several pieces
  // and the limit applies to their sum.
  lineBytes_ += length;
  if (lineBytes_ - (feed != nullptr ? 1 : 0) > maxLineBytes)  // the line feed itself does not count
    throw CaseInputError(name_ + ":" + std::to_string(line_) + ": a line longer than " +
                         std::to_string(maxLineBytes) + " bytes, the most a case file's line may hold");
  if (feed != nullptr) {
    lineBytes_ = 0;
    ++line_;
  }
  begin_ += length;
  consumed_ += length;
  return {from, length};
}

std::string_view ByteInput::peekFirstLine() {
  takeByteOrderMark();
  // Offsets from begin_: fill may move the unread bytes to the buffer's front.
  std::size_t first = 0;
  for (;; ++first) {
    while (begin_ + first >= end_) {
      // Blank bytes count towards the limit too, so a long blank start gives an empty result
      // instead of buffering without end.
      if (first >= maxLineBytes || !fill()) return {};
    }
    const char c = buffer_[begin_ + first];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
  }
  std::size_t last = first;
  for (; last - first < maxLineBytes; ++last) {
    while (begin_ + last >= end_) {
      // The input ended without a line feed, so what is left is the line.
      if (!fill()) return {buffer_.data() + begin_ + first, last - first};
    }
    if (buffer_[begin_ + last] == '\n') break;
  }
  // The line feed is left out, but a carriage return before it stays in the view.
  return {buffer_.data() + begin_ + first, last - first};
}

}  // namespace fragtraj

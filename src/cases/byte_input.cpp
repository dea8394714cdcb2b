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
  while (end_ - begin_ < 4 && fill()) {
  }
  if (end_ - begin_ >= 3 && std::memcmp(buffer_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) {
    begin_ += 3;
    consumed_ += 3;
  }
  // Text in UTF-16 or UTF-32 (a byte-order mark, or a NUL beside the first
  // character) is refused at its first bytes rather than misread.
  const auto* first = reinterpret_cast<const unsigned char*>(buffer_.data() + begin_);
  const std::size_t have = end_ - begin_;
  const bool wideMark = have >= 2 && ((first[0] == 0xFF && first[1] == 0xFE) || (first[0] == 0xFE && first[1] == 0xFF));
  const bool wideText = have >= 2 && (first[0] == 0 || first[1] == 0);
  if (have >= 4 && std::memcmp(first, "\0\0\0\0", 4) == 0)
    throw CaseInputError(name_ + ": no text (it begins with NUL bytes)");
  if (wideMark || wideText)
    throw CaseInputError(name_ + ": text in UTF-16 or UTF-32, not UTF-8: save it as UTF-8");
}

namespace {

// The end of the first line in TEXT, past its line feed, or its carriage
// return when no line feed follows it (text saved with CR alone); 0 when
// TEXT holds no whole line, or ends in a CR that may yet be followed by one.
std::size_t lineEnd(const char* text, std::size_t size, bool atEnd) {
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '\n') return i + 1;
    if (text[i] != '\r') continue;
    if (i + 1 < size) return text[i + 1] == '\n' ? i + 2 : i + 1;
    return atEnd ? i + 1 : 0;
  }
  return 0;
}

}  // namespace

std::string_view ByteInput::nextPiece() {
  takeByteOrderMark();
  if (begin_ == end_ && !fill()) return {};
  // A CR last in the buffer: read on to see whether a line feed follows.
  if (buffer_[end_ - 1] == '\r' && !atEnd_) fill();
  const char* from = buffer_.data() + begin_;
  const std::size_t available = end_ - begin_;
  const std::size_t end = lineEnd(from, available, atEnd_);
  const bool feed = end > 0;
  const std::size_t length = feed ? end : available;
  lineBytes_ += length;
  if (lineBytes_ - (feed ? 1 : 0) > maxLineBytes)  // the line feed itself does not count
    throw CaseInputError(name_ + ":" + std::to_string(line_) + ": a line longer than " +
                         std::to_string(maxLineBytes) + " bytes, the most a case file's line may hold");
  if (feed) {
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

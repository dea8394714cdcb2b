// The bytes of a case file or of standard input, in pieces that end at a line
// end (LF, CR LF, or CR alone), with the UTF-8 byte-order mark taken off and
// text in UTF-16 or UTF-32 refused. Reads in fixed-size chunks,
// so memory stays flat however long the input is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fragtraj {

// The longest line a case file may hold, and so its longest field and JSON
// object: past it the file is refused, with memory still flat.
inline constexpr std::size_t maxLineBytes = std::size_t{1} << 20;

class ByteInput {
 public:
  // PATH "-" is standard input. Throws CaseInputError when it cannot be opened.
  explicit ByteInput(const std::string& path);
  ~ByteInput();
  ByteInput(const ByteInput&) = delete;
  ByteInput& operator=(const ByteInput&) = delete;

  // The file's name as messages show it ("<stdin>" for standard input).
  const std::string& name() const { return name_; }
  // The next piece: up to and including a line end, or up to the end of what
  // is buffered. Empty only at the end of the input. Valid until the next call.
  // Throws CaseInputError when a line grows longer than maxLineBytes.
  std::string_view nextPiece();
  // The first line that is not blank, without taking it (or its first
  // maxLineBytes); empty when there is none.
  std::string_view peekFirstLine();
  std::uint64_t consumed() const { return consumed_; }
  std::uint64_t size() const { return size_; }  // 0 when not a regular file

 private:
  bool fill();  // reads more after end_; false at the end of the input
  void takeByteOrderMark();

  std::string name_;
  int fd_ = -1;
  bool ownFd_ = false;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // end of the bytes read
  bool atEnd_ = false;
  bool started_ = false;   // the byte-order mark has been looked for
  std::uint64_t consumed_ = 0;
  std::uint64_t size_ = 0;
  std::size_t lineBytes_ = 0;  // of the line being handed out, so far
  long line_ = 1;              // the line being handed out
};

}  // namespace fragtraj

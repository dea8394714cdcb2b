// The bytes of a case file or of standard input, in pieces that end at a line
// feed, with the UTF-8 byte-order mark taken off. Reads in fixed-size chunks,
// so memory stays flat however long the input is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fragtraj {

class ByteInput {
 public:
  // PATH "-" is standard input. Throws CaseInputError when it cannot be opened.
  explicit ByteInput(const std::string& path);
  ~ByteInput();
  ByteInput(const ByteInput&) = delete;
  ByteInput& operator=(const ByteInput&) = delete;

  // The file's name as messages show it ("<stdin>" for standard input).
  const std::string& name() const { return name_; }
  // The next piece: up to and including a line feed, or up to the end of what
  // is buffered. Empty only at the end of the input. Valid until the next call.
  std::string_view nextPiece();
  // The first byte that is not a blank or a line end, without taking it; -1
  // when there is none.
  int firstNonBlankByte();
  std::uint64_t consumed() const { return consumed_; }
  std::uint64_t size() const { return size_; }  // 0 when not a regular file

 private:
  bool fill();  // reads more after end_; false at the end of the input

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
};

}  // namespace fragtraj

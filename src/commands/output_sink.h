// Standard output for the commands: buffered, written with write(2), so a
// full disk is an error to report and a reader that went away is noticed.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace fragtraj {

// Writing failed (a full disk, an I/O error): one line, status 2.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The reader went away (a closed pipe): the command ends quietly.
struct OutputClosed {};

// On a terminal, control bytes from the input (in a carried field or a
// refused cell) are written as \xHH, so no record can drive the terminal;
// to a file or a pipe every byte goes out as it is.
class OutputSink {
 public:
  explicit OutputSink(int fd);
  void write(std::string_view text);
  // Writes out what is buffered; throws OutputError or OutputClosed.
  void flush();

 private:
  void writeAll(std::string_view text);

  int fd_;
  bool terminal_;
  std::string buffer_;
};

}  // namespace fragtraj

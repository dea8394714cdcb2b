// Standard output for the commands: buffered, written with write(2), so a
// full disk is an error to report and a reader that went away is noticed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "records/command_errors.h"
#include "records/output_file.h"

namespace fragtraj {

// On a terminal, control bytes from the input (in a carried field or a
// refused cell) are written as \xHH, so no record can drive the terminal;
// to a file or a pipe every byte goes out as it is.
class OutputSink {
 public:
  // NAME names FD in messages.
  explicit OutputSink(int fd, std::string name = "standard output");
  void write(std::string_view text);
  // Writes out what is buffered; throws OutputError naming the output with
  // the system's reason, or OutputClosed once. After OutputClosed the rest
  // is dropped: no reader is left.
  void flush();

 private:
  void writeAll(std::string_view text);

  int fd_;
  std::string name_;
  bool terminal_;
  bool closed_ = false;
  std::string buffer_;
};

// Where a command's records go: standard output, or the file -o names,
// which replaces its target only once the run is complete.
class RecordOutput {
 public:
  // PATH empty or "-": standard output.
  explicit RecordOutput(const std::string& path);
  OutputSink& sink() { return *sink_; }
  // Writes out the rest; a file then replaces its target.
  void finish();

 private:
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<OutputSink> sink_;
};

}  // namespace fragtraj

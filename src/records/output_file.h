// Output files that are replaced whole or not at all: each is written to a
// new temporary file of its own in the target's folder and renamed over the
// target once it is complete and on disk, so a reader, a killed run or a
// failed one never finds a half-written file under the target's name.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "records/output_target.h"

namespace fragtraj {

class OutputFile {
 public:
  // Creates the temporary file beside TARGET (mkstemp: a new file, no link
  // followed) when TARGET is a regular file or a new name; otherwise writes
  // TARGET in place: a descriptor of this process named by TARGET (or by a
  // link it leads through) is written through a copy of that descriptor,
  // anything else but a folder is opened as it is. Throws OutputError
  // naming TARGET with the system's reason.
  explicit OutputFile(std::filesystem::path target, LinkAtTarget links = LinkAtTarget::replaced);
  // Removes the temporary file unless the target was replaced.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int descriptor() const { return fd_; }
  // The target as messages name it.
  const std::string& name() const { return name_; }

  // Writes all of TEXT; throws OutputError with the reason when it fails.
  void write(std::string_view text);
  // Puts what was written on disk (fsync) and closes the file.
  void finishWriting();
  // Renames the finished file over the target.
  void replaceTarget();
  // Both: the target now holds the whole file.
  void commit();

 private:
  [[noreturn]] void fail(int errnoValue) const;
  // Closes the file and removes the temporary one, unless it was renamed.
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty when the target is written in place
  std::string name_;
  int fd_ = -1;
  int signalSlot_ = -1;
  bool replaced_ = false;
};

// TEXT as the whole of TARGET, replaced as OutputFile does.
void writeWholeFile(const std::filesystem::path& target, std::string_view text);

struct NamedOutput {
  std::string name;                          // a file name inside the folder
  std::function<void(std::ostream&)> write;  // writes the whole file as it makes it
};
// FILES into FOLDER as one set: each written whole first, then all renamed
// while the folder's lock is held (flock, exclusive), so two runs into one
// folder leave one run's whole set, never a mix of both. A reader that takes
// the folder's lock shared reads one set. The files named in STALE, members
// of other sets that this one has not, are removed under the same lock.
// Throws OutputError.
void writeFilesTogether(const std::filesystem::path& folder, std::span<const NamedOutput> files,
                        std::span<const std::string> stale = {});

// A stream buffer over an OutputFile, for writers that take a std::ostream:
// a failed write throws OutputError (set the stream's exceptions to badbit
// to have it passed on).
class OutputFileBuffer final : public std::streambuf {
 public:
  explicit OutputFileBuffer(OutputFile& file);
  // Writes out what is buffered.
  void flushBuffer();

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

  OutputFile& file_;
  std::vector<char> buffer_;
};

// From now on SIGINT, SIGTERM and SIGHUP first remove the temporary files of
// the OutputFiles alive, then end the program as they would have.
void removeTemporaryFilesOnSignals();

}  // namespace fragtraj

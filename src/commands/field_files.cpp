// Whole-file reads, and the field's outputs through the output-file writer.
#include "commands/field_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <iostream>
#include <system_error>

#include "field/field_summary.h"
#include "field/rings_map.h"
#include "field/summary_text.h"
#include "records/command_errors.h"
#include "records/output_file.h"

namespace fragtraj {

namespace {

// Closes the descriptor however the read ends.
class ReadOnlyFile {
 public:
  // A failed open leaves fd_ at -1 and throws nothing, so the caller has to test fd() at once,
  // while errno still holds the reason. O_CLOEXEC keeps the descriptor out of programs started by
  // exec.
  explicit ReadOnlyFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would hold the same descriptor number, and the second destructor would close it again,
  // perhaps after it had been reused.
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Blank text counts as a possible object, since the brace may still be to come: " \n" gives true,
// " [1" gives false.
bool beginsAsObject(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string_view::npos || text[first] == '{';
}

}  // namespace

// Appends chunks of up to 64 KiB until read returns 0 and tests the text after each one, so no
// size is needed beforehand. An empty or blank file passes and comes back as it is; finding fault
// with that is left to whoever parses it.
std::string readJsonObjectFile(const std::string& path, std::size_t maxBytes, const std::string& what) {
  const std::string name = printableText(path);
  const ReadOnlyFile file(path);
  if (file.fd() < 0) throw InputError(systemFailure("read", path, errno));
  std::string text;
  std::array<char, 1 << 16> chunk;
  for (;;) {
    const ssize_t got = ::read(file.fd(), chunk.data(), chunk.size());
    // A signal arrived before any byte did; the read is simply made again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw InputError(systemFailure("read", path, errno));
    if (got == 0) break;
    text.append(chunk.data(), static_cast<std::size_t>(got));
    if (!beginsAsObject(text)) throw InputError(name + ": not a " + what + " (it is no JSON object)");
    // Tested after the append, so a text of exactly maxBytes is taken and the string can overshoot
    // the limit by at most one chunk.
    if (text.size() > maxBytes)
      throw InputError(name + ": larger than " + std::to_string(maxBytes) + " bytes, the most a " + what +
                           " may hold");
  }
  return text;
}

// Missing parent folders are made too, and a folder that already exists is no error. An empty DIR
// means the current folder.
std::filesystem::path outputFolder(const std::string& dir) {
  const std::filesystem::path folder(dir.empty() ? "." : dir);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder))
    throw OutputError("cannot use " + printableText(folder.string()) + " as the output folder" +
                         (error ? ": " + error.message() : ""));
  return folder;
}

// The texts are built before writeFilesTogether is called, so an exception while making one leaves
// the folder's files untouched.
void writeFieldOutputs(const std::filesystem::path& folder, const field::SummarySource& source, bool quiet) {
  const field::FieldDescription& description = source.description;
  const std::string rings = field::ringsCsv(description, source.tally);
  const std::string summary = field::summaryJson(source);
  if (!description.site) {
    const NamedText pair[] = {{ringsFileName, rings}, {summaryFileName, summary}};
    // Passed as a bare name without a text: this run has no site, so a map lying in the folder
    // would belong to another run.
    const std::string map[] = {ringsMapFileName};
    writeFilesTogether(folder, pair, map);
  } else {
    const std::string map = field::ringsGeoJson(description, source.tally);
    const NamedText set[] = {{ringsFileName, rings}, {summaryFileName, summary}, {ringsMapFileName, map}};
    writeFilesTogether(folder, set);
  }
  // Comes last, so a failed write is not preceded by a summary that looks like success.
  if (!quiet) std::cerr << field::summaryText(source) << std::flush;
}

}  // namespace fragtraj

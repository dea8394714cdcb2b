// Whole-file reads, and the field's outputs through the output-file writer.
#include "commands/field_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <iostream>
#include <system_error>

#include "commands/option_checks.h"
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
  // Does not throw: a failed open leaves fd_ at -1, so the caller tests fd() before reading and
  // takes the reason from errno at once.
  explicit ReadOnlyFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time, by then perhaps another file's.
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A byte-order mark of UTF-16 or UTF-32, or a NUL beside the first
// character (NULs alone are no text at all).
bool isWideText(std::string_view text) {
  // Under four bytes nothing is decided yet; readJsonObjectFile asks again as the text grows. A
  // "{" in little-endian UTF-16 is 7B 00, caught by text[1] even without a mark.
  if (text.size() < 4 || text.starts_with(std::string_view("\0\0\0\0", 4))) return false;
  return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || text[0] == '\0' || text[1] == '\0';
}

bool beginsAsObject(std::string_view text) {
  // Blanks alone, or no text, count as a possible object, so a first chunk of spaces is not
  // refused. An entirely blank file therefore reaches the caller, whose parser has to deal with
  // it.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string_view::npos || text[first] == '{';
}

}  // namespace

std::string readJsonObjectFile(const std::string& path, std::size_t maxBytes, const std::string& what) {
  // Made before the open, so that no other work comes between a failing open and the reading of
  // errno.
  const std::string name = printableText(path);
  const ReadOnlyFile file(path);
  if (file.fd() < 0) throw InputError(systemFailure("read", path, errno));
  std::string text;
  std::array<char, 1 << 16> chunk;
  for (;;) {
    const ssize_t got = ::read(file.fd(), chunk.data(), chunk.size());
    // A signal interrupted the read before any byte came; the file itself has not failed.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw InputError(systemFailure("read", path, errno));
    if (got == 0) break;
    text.append(chunk.data(), static_cast<std::size_t>(got));
    // Asked ahead of the object test, which would also refuse UTF-16 but with a message that hides
    // the cause.
    if (isWideText(text)) throw InputError(name + ": text in UTF-16 or UTF-32, not UTF-8: save it as UTF-8");
    if (!beginsAsObject(text)) throw InputError(name + ": not a " + what + " (it is no JSON object)");
    // Tested after the append, so the text in memory passes maxBytes by at most one chunk of 65536
    // bytes, even from an endless device. Exactly maxBytes is accepted.
    if (text.size() > maxBytes)
      throw InputError(name + ": larger than " + std::to_string(maxBytes) + " bytes, the most a " + what +
                           " may hold");
  }
  return text;
}

std::filesystem::path outputFolder(const std::string& dir) {
  const std::filesystem::path folder(dir.empty() ? "." : dir);
  // "a/../b" would make a only to climb out of it again.
  std::filesystem::path before;
  // For "a/../b", before is "a" when ".." comes up; if a is no folder, the walk stops here, before
  // create_directories has made anything.
  for (const std::filesystem::path& part : folder) {
    if (part == ".." && !before.empty() && !std::filesystem::is_directory(before))
      throw OutputError("cannot use " + printableText(folder.string()) + " as the output folder: " +
                        printableText(before.string()) + " does not exist");
    before /= part;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The path must really be a folder afterwards, whatever the error code says; the system's reason
  // is added when there is one.
  if (error || !std::filesystem::is_directory(folder))
    throw OutputError("cannot use " + printableText(folder.string()) + " as the output folder" +
                         (error ? ": " + error.message() : ""));
  return folder;
}

void writeFieldOutputs(const std::filesystem::path& folder, const field::SummarySource& source, bool quiet,
                       Units units) {
  const field::FieldDescription& description = source.description;
  const auto rings = [&](std::ostream& out) { field::writeRingsCsv(out, description, source.tally); };
  const auto summary = [&](std::ostream& out) { out << field::summaryJson(source); };
  if (!description.site) {
    const NamedOutput pair[] = {{ringsFileName, rings}, {summaryFileName, summary}};
    // Without a site no map is written, but its name still goes to the writer, apart from the
    // pair, so that another run's map does not stay beside this set.
    const std::string map[] = {ringsMapFileName};
    writeFilesTogether(folder, pair, map);
  } else {
    const auto map = [&](std::ostream& out) { field::writeRingsGeoJson(out, description, source.tally); };
    const NamedOutput set[] = {{ringsFileName, rings}, {summaryFileName, summary}, {ringsMapFileName, map}};
    writeFilesTogether(folder, set);
  }
  // Comes after the files, so a write that throws leaves no summary suggesting success.
  if (!quiet) std::cerr << field::summaryText(source, units) << std::flush;
}

void addUnitsOption(CLI::App& command, std::string& units) {
  command.add_option("--units", units, "The summary's units: si (m, J, m²) or us (ft, ft·lbf, ft²); the files stay SI")
      ->check(oneOf({"si", "us"}))
      ->default_str("si");
}

// The check in addUnitsOption lets through just si and us; the fallback concerns names that did
// not pass it.
Units unitsOf(const std::string& name) { return unitsNamed(name).value_or(Units::si); }

}  // namespace fragtraj

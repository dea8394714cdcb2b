// Whole-file reads and atomic writes for field-merge and field.
#include "commands/field_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "cases/case_reader.h"
#include "field/field_summary.h"

namespace fragtraj {

namespace {

// Closes the descriptor however the read ends.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool beginsAsObject(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string_view::npos || text[first] == '{';
}

}  // namespace

std::string readJsonObjectFile(const std::string& path, std::size_t maxBytes, const std::string& what) {
  const std::string name = printableText(path);
  const ReadOnlyFile file(path);
  if (file.fd() < 0) throw FieldFileError("cannot read " + name + ": " + std::strerror(errno));
  std::string text;
  std::array<char, 1 << 16> chunk;
  for (;;) {
    const ssize_t got = ::read(file.fd(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FieldFileError("cannot read " + name + ": " + std::strerror(errno));
    if (got == 0) break;
    text.append(chunk.data(), static_cast<std::size_t>(got));
    if (!beginsAsObject(text)) throw FieldFileError(name + ": not a " + what + " (it is no JSON object)");
    if (text.size() > maxBytes)
      throw FieldFileError(name + ": larger than " + std::to_string(maxBytes) + " bytes, the most a " + what +
                           " may hold");
  }
  return text;
}

std::filesystem::path outputFolder(const std::string& dir) {
  const std::filesystem::path folder(dir.empty() ? "." : dir);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder))
    throw FieldFileError("cannot use " + printableText(folder.string()) + " as the output folder" +
                         (error ? ": " + error.message() : ""));
  return folder;
}

void writeFileAtomically(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path temporary = path;
  temporary += ".partial-write";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) throw FieldFileError("cannot write " + printableText(temporary.string()));
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error)
    throw FieldFileError("cannot write " + printableText(path.string()) + ": " + error.message());
}

void writeFieldOutputs(const std::filesystem::path& folder, const field::FieldDescription& description,
                       const field::FieldTally& tally, const std::string& programVersion) {
  writeFileAtomically(folder / "rings.csv", field::ringsCsv(description, tally));
  writeFileAtomically(folder / "summary.json", field::summaryJson(description, tally, programVersion));
}

}  // namespace fragtraj

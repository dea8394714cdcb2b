// Whole-file reads and atomic writes for field-merge and field.
#include "commands/field_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cases/case_reader.h"
#include "field/field_summary.h"

namespace fragtraj {

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FieldFileError("cannot read " + printableText(path) + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw FieldFileError("cannot read " + printableText(path));
  return text.str();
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

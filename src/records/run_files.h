// The files one run reads and writes, checked before it starts: an output
// that names one of its inputs or another of its outputs would destroy or mix
// them, so it is refused.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace fragtraj {

struct RunFile {
  std::string option;  // the option that names it, for the message
  std::string what;    // what it is to the run: "the description", "--curve's file"
  std::filesystem::path path;
};

// Throws UsageError for the first of OUTPUTS that would replace one of
// INPUTS (the file an input's links lead to) or an earlier output. A device
// or a pipe may be named by several; a regular file that is standard output
// is refused, as renaming over it would lose what standard output carries.
void refuseSharedFiles(std::span<const RunFile> inputs, std::span<const RunFile> outputs);

}  // namespace fragtraj

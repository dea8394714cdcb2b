// Files of the field commands: reading a description or a partial whole,
// and writing an output so that a reader never sees half of it.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "field/field_description.h"
#include "field/field_tally.h"

namespace fragtraj {

// A file could not be read or written: one line, status 2.
class FieldFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole of PATH, a regular file, a pipe or a device alike; refused past
// MAX_BYTES, or when it does not begin as a JSON object, as soon as that
// shows: WHAT names the file's kind in the message ("field description").
std::string readJsonObjectFile(const std::string& path, std::size_t maxBytes, const std::string& what);

// Creates DIR when it is missing.
std::filesystem::path outputFolder(const std::string& dir);

// Writes TEXT to a temporary file beside PATH and renames it into place:
// a job killed half-way leaves no half-written summary or partial.
void writeFileAtomically(const std::filesystem::path& path, const std::string& text);

// An unsplit field's outputs, rings.csv and summary.json, into FOLDER.
void writeFieldOutputs(const std::filesystem::path& folder, const field::FieldDescription& description,
                       const field::FieldTally& tally, const std::string& programVersion);

}  // namespace fragtraj

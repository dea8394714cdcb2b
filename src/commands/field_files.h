// Files of the field commands: reading a description or a partial whole,
// and writing the outputs so that a reader never sees half of them.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

#include "field/field_summary.h"
#include "base/units.h"

namespace fragtraj {

// The whole of PATH, a regular file, a pipe or a device alike; refused past
// MAX_BYTES, or when it does not begin as a JSON object, as soon as that
// shows: WHAT names the file's kind in the message ("field description").
// Throws InputError naming the file (with the system's reason).
std::string readJsonObjectFile(const std::string& path, std::size_t maxBytes, const std::string& what);

// Creates DIR when it is missing; throws OutputError when it cannot.
std::filesystem::path outputFolder(const std::string& dir);

// The names of an unsplit field's outputs in their folder.
inline constexpr const char* ringsFileName = "rings.csv";
inline constexpr const char* summaryFileName = "summary.json";
inline constexpr const char* ringsMapFileName = "rings.geojson";

// An unsplit field's outputs, rings.csv and summary.json, and with a site
// rings.geojson, into FOLDER as one set: two runs into one folder leave one
// run's set, never a mix, and no map of another run beside it. Then, unless
// QUIET, its summary on standard error in UNITS (the files are SI whatever UNITS).
void writeFieldOutputs(const std::filesystem::path& folder, const field::SummarySource& source, bool quiet,
                       Units units);

// --units, shared by the commands that end with a summary.
void addUnitsOption(CLI::App& command, std::string& units);
Units unitsOf(const std::string& name);

}  // namespace fragtraj

// The fourteen entries of a case: their names, the RunData field each is
// stored in, and the standard conditions set before the first of them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/fault_state.h"
#include "model/run_data.h"

namespace fragtraj {

inline constexpr std::size_t entryCount = 14;

// The entered singles in the form's order.
using EntryValues = std::array<float, entryCount>;

// The entries' names, in the form's order, as the command line, the case
// files and the Python module spell them.
inline constexpr std::array<std::string_view, entryCount> entryNames{
    "launch_x",   "launch_y", "angle",         "speed",      "air_temperature",
    "propellant_temperature", "pressure",      "humidity",   "form_coefficient",
    "mass",       "density",  "range_wind",    "cross_wind", "step"};

// The fragment's coefficients are worked out after this many entries (the
// density is the last of them); the site and launch state after the rest.
inline constexpr std::size_t entriesBeforeFragment = 11;

// The position of NAME in entryNames.
std::optional<std::size_t> entryIndex(std::string_view name);

// The field entry INDEX (0-based, the form's order) is stored in.
float& entryField(RunData& data, std::size_t index);

// The standard temperature, pressure and propellant temperature; statements 50-52.
void setStandardConditions(RunData& data, FaultState& faults);

}  // namespace fragtraj

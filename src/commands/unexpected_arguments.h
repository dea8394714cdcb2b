// What the command line says of arguments it did not expect: them in the
// order they were typed, and the command or option a typo most likely meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fragtraj {

// The edit distance of A and B, an adjacent pair swapped counting as one edit
// ("feild" is one from "field").
std::size_t editDistance(std::string_view a, std::string_view b);

// The name of NAMES nearest GIVEN, when it is near enough to be what was meant.
std::optional<std::string> nearestName(std::string_view given, const std::vector<std::string>& names);

// EXTRAS in the order they stand in ARGS (each matched to its own occurrence).
std::vector<std::string> inGivenOrder(std::vector<std::string> extras, const std::vector<std::string>& args);

// "The following arguments were not expected: feild x.json; did you mean
// field?": COMMANDS are the names a word may have meant, OPTIONS those an
// argument starting with "--" may have meant (up to its "=").
std::string unexpectedArguments(const std::vector<std::string>& extras, const std::vector<std::string>& commands,
                                const std::vector<std::string>& options);

}  // namespace fragtraj

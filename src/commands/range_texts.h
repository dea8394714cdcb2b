// The command line's texts of single numbers and of a FROM:TO range of
// departure angles, read the one way every option reads them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "worstcase/max_range.h"

namespace fragtraj {

// The whole text as one finite number, read as the nearest single.
std::optional<float> parseSingle(std::string_view text);
// "A:B" as two such numbers.
std::optional<std::pair<float, float>> parseSinglePair(std::string_view text);

// "FROM:TO" in degrees; nullopt with ERROR set for anything else
// ("expected ..., not TEXT", as the grid parsers set it).
std::optional<AngleRange> parseAngleRange(std::string_view text, std::string& error);

}  // namespace fragtraj

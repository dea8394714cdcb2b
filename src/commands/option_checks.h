// The checks of option texts shared by the commands, as CLI11 validators: a
// text they refuse ends the command before anything runs with the one line
// "fragtraj CMD: --option: expected ..., not ..." and status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <vector>
#include <optional>
#include <string>

namespace fragtraj {

// A validator from CHECK, which returns what was expected when it refuses
// the text (nothing when it takes it). TYPE is shown in --help, if given.
CLI::Validator expecting(std::function<std::optional<std::string>(const std::string&)> check,
                         std::string type = "");

// A whole number from 1 up (--threads, --every).
extern const CLI::Validator atLeastOne;
// A finite number above 0 (tolerances, bin widths).
extern const CLI::Validator aboveZero;
// A finite number.
extern const CLI::Validator finiteNumber;
// A finite number not below 0 (a range to meet).
extern const CLI::Validator distance;
// One of WORDS.
CLI::Validator oneOf(std::vector<std::string> words);
// A file to write, in a folder that exists.
extern const CLI::Validator outputFileName;
// A folder to write into, or a name for a new one.
extern const CLI::Validator outputFolderName;
// NAME=TEXT: an entry's name and a text the form takes (--set).
extern const CLI::Validator entrySetting;

}  // namespace fragtraj

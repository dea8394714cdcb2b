// A small CSV file read whole: a header row, then rows, each with the line it
// ends on; blank lines passed over. For the tables that travel with a
// description or a command (a drag curve, a list of measured fragments).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fragtraj {

struct CsvTable {
  std::vector<std::string> header;
  long headerLine = 0;
  std::vector<std::vector<std::string>> rows;
  std::vector<long> lines;  // the line of each row
  std::string name;         // the file as messages show it

  // The header's column named NAME; throws CaseInputError when it appears twice.
  std::optional<std::size_t> column(std::string_view name) const;
};

// Throws CaseInputError "FILE:LINE: …" for a file that cannot be read or
// parsed, and "FILE: more than MAX_ROWS ROWS" as soon as there are (ROWS
// names what a row holds: "points", "fragments").
CsvTable readCsvTable(const std::string& path, std::size_t maxRows, std::string_view rows);

// A cell's number as the case files read one: spaces around it and a leading
// "+" allowed; nothing for an empty cell or one that is no number.
std::optional<double> csvNumber(std::string_view cell);

}  // namespace fragtraj

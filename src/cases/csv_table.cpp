// Read a line at a time through the same CSV parser as the case files.
#include "cases/csv_table.h"

#include <charconv>

#include "base/message_text.h"
#include "cases/byte_input.h"
#include "cases/case_reader.h"
#include "cases/csv_parser.h"

namespace fragtraj {
namespace {

// Turns a CSV file into a CsvTable by feeding libcsv one piece of input at a time. While a piece
// is parsed, libcsv calls onField to gather cells in current, then onRecordEnd to move them into
// the header or a new row. The Reading passed as the callbacks' last argument holds all the state
// between calls, including the line counter that the read loop alone advances. A callback that
// meets one row too many sets a flag, and the loop turns it into an exception once libcsv has
// returned.
struct Reading {
  CsvTable table;
  std::size_t maxRows = 0;
  std::string_view rowsAre;
  std::vector<std::string> current;
  long line = 1;
  bool headerRead = false;
  bool tooMany = false;
};

void onField(void* text, std::size_t length, void* self) {
  auto& reading = *static_cast<Reading*>(self);
  reading.current.emplace_back(static_cast<const char*>(text), length);
}

void onRecordEnd(int, void* self) {
  auto& reading = *static_cast<Reading*>(self);
  CsvTable& table = reading.table;
  // One cell of nothing but spaces or tabs counts as blank, even in a one-column table; a row of
  // "," has two cells and is kept.
  const bool blank =
      reading.current.size() == 1 && reading.current[0].find_first_not_of(" \t") == std::string::npos;
  if (blank) {
    reading.current.clear();
    return;
  }
  if (!reading.headerRead) {
    table.header = std::move(reading.current);
    table.headerLine = reading.line;
    reading.headerRead = true;
  } else {
    // No exception through libcsv's C frames: the reader stops after the call.
    if (table.rows.size() == reading.maxRows) {
      reading.tooMany = true;
      reading.current.clear();
      return;
    }
    table.rows.push_back(std::move(reading.current));
    table.lines.push_back(reading.line);
  }
  // A moved-from vector has no promised content, so it is cleared before the next record's cells
  // arrive.
  reading.current.clear();
}

}  // namespace

std::optional<std::size_t> CsvTable::column(std::string_view wanted) const {
  std::optional<std::size_t> found;
  // The scan goes on past the first match to catch a repeat: for mach,factor,mach it finds 0, then
  // throws at 2.
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] != wanted) continue;
    if (found)
      throw CaseInputError(name + ":" + std::to_string(headerLine) + ": column " + std::string(wanted) +
                           " appears twice");
    found = i;
  }
  return found;
}

CsvTable readCsvTable(const std::string& path, std::size_t maxRows, std::string_view rows) {
  ByteInput input(path);
  CsvParser parser;
  Reading reading;
  reading.table.name = printableText(path);
  reading.maxRows = maxRows;
  reading.rowsAre = rows;
  const auto refuseTooMany = [&reading] {
    if (reading.tooMany)
      throw CaseInputError(reading.table.name + ": more than " + std::to_string(reading.maxRows) + " " +
                           std::string(reading.rowsAre));
  };
  for (std::string_view piece = input.nextPiece(); !piece.empty(); piece = input.nextPiece()) {
    // libcsv returns the count of bytes it took; fewer than it was given means a parse error.
    if (csv_parse(parser.get(), piece.data(), piece.size(), onField, onRecordEnd, &reading) != piece.size())
      throw CaseInputError(input.name() + ":" + std::to_string(reading.line) + ": " +
                           csv_strerror(csv_error(parser.get())));
    refuseTooMany();
    // Counted after parsing, so a record ended by this piece gets this piece's line, and a long
    // line that comes in several pieces counts once.
    if (piece.back() == '\n' || piece.back() == '\r') ++reading.line;
  }
  // A last row without a line end is only delivered here, so the row limit is tested once more
  // afterwards.
  csv_fini(parser.get(), onField, onRecordEnd, &reading);
  refuseTooMany();
  // A member is not moved implicitly on return; without std::move the whole table would be copied.
  return std::move(reading.table);
}

std::optional<double> csvNumber(std::string_view cell) {
  const auto first = cell.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  cell = cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
  // std::from_chars takes no leading plus: " +1.5 " is trimmed to "+1.5", then read as 1.5. A lone
  // "+" becomes empty and gives nothing.
  if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  // The whole cell must be used up, so "1.5 m" gives nothing, as does a number out of double's
  // range.
  if (error != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
  return value;
}

}  // namespace fragtraj

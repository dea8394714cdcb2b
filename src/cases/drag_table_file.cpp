// The table is small (a published curve has tens of points): it is read a
// line at a time through the same CSV parser as the case files.
#include "cases/drag_table_file.h"

#include <charconv>
#include <optional>

#include "base/message_text.h"
#include "cases/byte_input.h"
#include "cases/case_reader.h"
#include "cases/csv_parser.h"

namespace fragtraj {
namespace {

struct Rows {
  std::vector<std::vector<std::string>> rows;
  std::vector<long> lines;
  std::vector<std::string> current;
  long line = 1;
};

void onField(void* text, std::size_t length, void* self) {
  auto& rows = *static_cast<Rows*>(self);
  rows.current.emplace_back(static_cast<const char*>(text), length);
}

void onRecordEnd(int, void* self) {
  auto& rows = *static_cast<Rows*>(self);
  const bool blank = rows.current.size() == 1 && rows.current[0].find_first_not_of(" \t") == std::string::npos;
  if (!blank) {
    rows.rows.push_back(std::move(rows.current));
    rows.lines.push_back(rows.line);
  }
  rows.current.clear();
}

Rows readRows(const std::string& path) {
  ByteInput input(path);
  CsvParser parser;
  Rows rows;
  for (std::string_view piece = input.nextPiece(); !piece.empty(); piece = input.nextPiece()) {
    if (csv_parse(parser.get(), piece.data(), piece.size(), onField, onRecordEnd, &rows) != piece.size())
      throw CaseInputError(input.name() + ":" + std::to_string(rows.line) + ": " +
                           csv_strerror(csv_error(parser.get())));
    if (piece.back() == '\n' || piece.back() == '\r') ++rows.line;
  }
  csv_fini(parser.get(), onField, onRecordEnd, &rows);
  return rows;
}

std::optional<double> numberIn(std::string_view cell) {
  const auto first = cell.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  cell = cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
  if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (error != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
  return value;
}

}  // namespace

DragTableColumns readDragTableCsv(const std::string& path, std::size_t maxPoints) {
  const std::string name = printableText(path);
  const Rows rows = readRows(path);
  if (rows.rows.empty()) throw CaseInputError(name + ": no header row (mach,factor)");
  const std::vector<std::string>& header = rows.rows.front();
  const auto column = [&](const char* wanted) {
    std::size_t found = header.size();
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == wanted) {
        if (found != header.size())
          throw CaseInputError(name + ":" + std::to_string(rows.lines.front()) + ": column " + wanted + " appears twice");
        found = i;
      }
    if (found == header.size())
      throw CaseInputError(name + ":" + std::to_string(rows.lines.front()) + ": no column " + wanted +
                           " (the header names mach and factor)");
    return found;
  };
  const std::size_t machColumn = column("mach"), factorColumn = column("factor");
  DragTableColumns table;
  if (rows.rows.size() - 1 > maxPoints)
    throw CaseInputError(name + ": more than " + std::to_string(maxPoints) + " points");
  for (std::size_t r = 1; r < rows.rows.size(); ++r) {
    const std::string at = name + ":" + std::to_string(rows.lines[r]) + ": ";
    const auto cell = [&](std::size_t c, const char* what) {
      if (c >= rows.rows[r].size()) throw CaseInputError(at + "no " + what);
      const std::optional<double> value = numberIn(rows.rows[r][c]);
      if (!value) throw CaseInputError(at + what + " " + quotedForMessage(rows.rows[r][c]) + " is not a number");
      return *value;
    };
    table.mach.push_back(cell(machColumn, "mach"));
    table.factor.push_back(cell(factorColumn, "factor"));
    table.lines.push_back(rows.lines[r]);
  }
  return table;
}

}  // namespace fragtraj

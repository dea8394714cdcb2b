// The table is small (a published curve has tens of points): it is read
// whole through the project's CSV table reader.
#include "cases/drag_table_file.h"

#include "base/message_text.h"
#include "cases/case_reader.h"
#include "cases/csv_table.h"

namespace fragtraj {

// Picks the mach and factor columns out of a CSV table, turns their cells into numbers and builds
// the drag table the flight uses. The columns are found by name before the rows are read, so their
// order in the file does not matter. Mach numbers, factors and lines are pushed together, one of
// each per row, and must stay parallel because the labels are matched to points by index.
DragTableColumns readDragTableCsv(const std::string& path, std::size_t maxPoints) {
  const CsvTable rows = readCsvTable(path, maxPoints, "points");
  const std::string& name = rows.name;
  if (rows.header.empty()) throw CaseInputError(name + ": no header row (mach,factor)");
  const auto column = [&](const char* wanted) {
    const std::optional<std::size_t> found = rows.column(wanted);
    if (!found)
      throw CaseInputError(name + ":" + std::to_string(rows.headerLine) + ": no column " + wanted +
                           " (the header names mach and factor)");
    return *found;
  };
  const std::size_t machColumn = column("mach"), factorColumn = column("factor");
  DragTableColumns table;
  for (std::size_t r = 0; r < rows.rows.size(); ++r) {
    const std::string at = name + ":" + std::to_string(rows.lines[r]) + ": ";
    const auto cell = [&](std::size_t c, const char* what) {
      // Rows are kept at their own length, so one shorter than the header is caught here before it
      // is indexed: "0.8" alone gives "no factor".
      if (c >= rows.rows[r].size()) throw CaseInputError(at + "no " + what);
      const std::optional<double> value = csvNumber(rows.rows[r][c]);
      if (!value) throw CaseInputError(at + what + " " + quotedForMessage(rows.rows[r][c]) + " is not a number");
      return *value;
    };
    table.mach.push_back(cell(machColumn, "mach"));
    table.factor.push_back(cell(factorColumn, "factor"));
    table.lines.push_back(rows.lines[r]);
  }
  return table;
}

std::shared_ptr<const flight::MachDragTable> readDragTable(const std::string& path) {
  DragTableColumns columns = readDragTableCsv(path, flight::maxMachDragPoints);
  const std::string name = printableText(path);
  std::vector<std::string> labels;
  // The labels use the same printable path as the reader's own messages, so a fault in a point and
  // a fault in a cell name the file alike.
  for (const long line : columns.lines) labels.push_back(name + ":" + std::to_string(line));
  return std::make_shared<const flight::MachDragTable>(std::move(columns.mach), std::move(columns.factor),
                                                       std::move(labels), name);
}

}  // namespace fragtraj

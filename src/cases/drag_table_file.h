// A drag table by Mach number from a CSV file: a header naming the columns
// mach and factor (others passed over), then a point a row. Each number is
// read as the case files' numbers are; a cell that is none is refused with
// its line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flight/mach_drag_table.h"

namespace fragtraj {

struct DragTableColumns {
  std::vector<double> mach, factor;
  std::vector<long> lines;  // the line of each point
};

// Throws CaseInputError "FILE:LINE: …" for a file that cannot be read or a
// cell that is not a number; the points' order and values are the table's to check.
// More than MAX_POINTS points are refused as they come.
DragTableColumns readDragTableCsv(const std::string& path, std::size_t maxPoints);

// The table of the CSV file PATH, its points named by their lines
// ("drag.csv:4: mach") and the table by PATH as given, made printable. Throws
// CaseInputError for the file, flight::MachDragError for its points.
std::shared_ptr<const flight::MachDragTable> readDragTable(const std::string& path);

}  // namespace fragtraj

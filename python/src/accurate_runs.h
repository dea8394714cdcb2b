// The accurate flight for Python: one case, its path, and many cases at once.
// Python code only here; the flights run with the interpreter's lock released.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "flight/accurate_flight.h"
#include "flight/mach_drag_table.h"

namespace fragtraj::python {

namespace py = pybind11;

// A drag table: a CSV file's path, or its (Mach numbers, factors); or none.
using DragPoints = std::pair<std::vector<double>, std::vector<double>>;
using DragColumns = std::optional<std::variant<std::string, DragPoints>>;

// The table of DRAG, none without; a file is read and refused as --drag
// reads it, and named by its path. ValueError naming the line or the point
// that cannot serve. It must live as long as the flights that use it.
std::shared_ptr<const flight::MachDragTable> dragTableOf(const DragColumns& drag);

// The accurate flight's options; DRAG may be null.
flight::AccurateOptions optionsOf(double rtol, long maxSteps, const flight::MachDragTable* drag);

// Binds run_accurate, table_accurate and batch_accurate.
void bindAccurateRuns(py::module_& module);

}  // namespace fragtraj::python

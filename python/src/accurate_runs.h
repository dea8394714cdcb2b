// The accurate flight for Python: one case, its path, and many cases at once.
// Python code only here; the flights run with the interpreter's lock released.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "flight/accurate_flight.h"
#include "flight/mach_drag_table.h"

namespace fragtraj::python {

namespace py = pybind11;

// (Mach numbers, factors) of a drag table, or none.
using DragColumns = std::optional<std::pair<std::vector<double>, std::vector<double>>>;

// The table of DRAG, none without; ValueError naming the point that cannot
// serve. It must live as long as the flights that use it.
std::shared_ptr<const flight::MachDragTable> dragTableOf(const DragColumns& drag);

// The accurate flight's options; DRAG may be null.
flight::AccurateOptions optionsOf(double rtol, long maxSteps, const flight::MachDragTable* drag);

// Binds run_accurate, table_accurate and batch_accurate.
void bindAccurateRuns(py::module_& module);

}  // namespace fragtraj::python

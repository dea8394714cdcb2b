// The accurate flight for Python: one case, its path, and many cases at once.
// Python code only here; the flights run with the interpreter's lock released.
#pragma once

#include <pybind11/pybind11.h>

namespace fragtraj::python {

namespace py = pybind11;

// Binds run_accurate, table_accurate and batch_accurate.
void bindAccurateRuns(py::module_& module);

}  // namespace fragtraj::python

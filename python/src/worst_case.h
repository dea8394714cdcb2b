// The worst-case core for Python: the maximum-range search with its curve and
// envelope, a grid of such searches, and solving for a range. Python code only
// here; the searches run with the interpreter's lock released.
#pragma once

#include <pybind11/pybind11.h>

namespace fragtraj::python {

namespace py = pybind11;

// Binds maxrange, maxrange_grid and solve; FLOAT32 is numpy.float32, the type of
// the single values they return.
void bindWorstCase(py::module_& module, py::object float32);

}  // namespace fragtraj::python

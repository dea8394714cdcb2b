// Python objects to the entered singles: a text goes through the form's entry
// checker, a number is rounded to the nearest single. Python code only here.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <vector>

#include "model/entries.h"

namespace fragtraj::python {

namespace py = pybind11;

// The single ENTRY (an index into entryNames) stores for VALUE. A refused text
// raises ValueError, anything but a text or a real number TypeError; both name
// the entry (and CASE_INDEX, when not negative).
float entryValue(py::handle value, std::size_t entry, long caseIndex = -1);

// The fourteen singles for VALUES, a sequence in the form's order.
EntryValues entryValues(const py::sequence& values);

// The cases of an (n, 14) float32 array, a row each; ValueError for another shape.
using EntryArray = py::array_t<float, py::array::c_style | py::array::forcecast>;
std::vector<EntryValues> casesOf(const EntryArray& entries);

}  // namespace fragtraj::python

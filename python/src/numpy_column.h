// NumPy columns as the module hands them to Python: one element per item.
#pragma once

#include <pybind11/numpy.h>

#include <cstddef>

namespace fragtraj::python {

namespace py = pybind11;

// A column of COUNT elements, left for the caller to fill.
template <typename T>
py::array_t<T> newColumn(std::size_t count) {
  return py::array_t<T>(static_cast<py::ssize_t>(count));
}

// The column of GET(item) for each of ITEMS, in order.
template <typename T, typename Items, typename Get>
py::array_t<T> column(const Items& items, Get get) {
  py::array_t<T> out = newColumn<T>(items.size());
  T* data = out.mutable_data();
  for (std::size_t i = 0; i < items.size(); ++i) data[i] = get(items[i]);
  return out;
}

}  // namespace fragtraj::python

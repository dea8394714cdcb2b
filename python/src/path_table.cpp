// The rows hold the state as the loop left it after each step; nothing is
// interpolated.
#include "path_table.h"

#include <pybind11/numpy.h>

#include <cstdint>

#include "model/equations_of_motion.h"
#include "model/results.h"

namespace fragtraj::python {

std::vector<PathRow> PathRecorder::rows() {
  finish();
  return std::move(rows_);
}

namespace {

template <typename T, typename Get>
void addColumn(py::dict& columns, const char* name, const std::vector<PathRow>& rows, Get get) {
  py::array_t<T> column(static_cast<py::ssize_t>(rows.size()));
  T* out = column.mutable_data();
  for (std::size_t i = 0; i < rows.size(); ++i) out[i] = get(rows[i]);
  columns[name] = column;
}

}  // namespace

py::dict pathColumns(const std::vector<PathRow>& rows) {
  py::dict columns;
  addColumn<std::int64_t>(columns, "step_number", rows, [](const PathRow& r) { return r.step; });
  addColumn<float>(columns, "x", rows, [](const PathRow& r) { return r.state.x; });
  addColumn<float>(columns, "y", rows, [](const PathRow& r) { return r.state.y; });
  addColumn<float>(columns, "t", rows, [](const PathRow& r) { return r.state.t; });
  addColumn<float>(columns, "u", rows, [](const PathRow& r) { return r.state.u; });
  addColumn<float>(columns, "p", rows, [](const PathRow& r) { return r.state.p; });
  addColumn<float>(columns, "path_speed", rows,
                   [](const PathRow& r) { return speedAlongPath(r.state.u, r.state.p); });
  addColumn<double>(columns, "path_angle", rows,
                    [](const PathRow& r) { return pathAngleDegrees(r.state); });
  addColumn<float>(columns, "ground_x", rows,
                   [](const PathRow& r) { return groundPosition(r.state); });
  addColumn<double>(columns, "cross_deflection", rows,
                    [](const PathRow& r) { return crossWindDeflection(r.state); });
  py::list marks;
  for (const PathRow& r : rows)
    marks.append(r.vertex && r.last ? "vertex last" : r.vertex ? "vertex" : r.last ? "last" : "");
  columns["mark"] = marks;
  return columns;
}

}  // namespace fragtraj::python

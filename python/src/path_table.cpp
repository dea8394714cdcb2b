// The rows hold the state as the loop left it after each step; nothing is
// interpolated.
#include "path_table.h"

#include <cstdint>

#include "model/equations_of_motion.h"
#include "model/results.h"
#include "numpy_column.h"

namespace fragtraj::python {

std::vector<PathRow> PathRecorder::rows() {
  finish();
  return std::move(rows_);
}

py::dict pathColumns(const std::vector<PathRow>& rows) {
  py::dict columns;
  columns["step_number"] = column<std::int64_t>(rows, [](const PathRow& r) { return r.step; });
  columns["x"] = column<float>(rows, [](const PathRow& r) { return r.state.x; });
  columns["y"] = column<float>(rows, [](const PathRow& r) { return r.state.y; });
  columns["t"] = column<float>(rows, [](const PathRow& r) { return r.state.t; });
  columns["u"] = column<float>(rows, [](const PathRow& r) { return r.state.u; });
  columns["p"] = column<float>(rows, [](const PathRow& r) { return r.state.p; });
  columns["path_speed"] =
      column<float>(rows, [](const PathRow& r) { return speedAlongPath(r.state.u, r.state.p); });
  columns["path_angle"] =
      column<double>(rows, [](const PathRow& r) { return pathAngleDegrees(r.state); });
  columns["ground_x"] =
      column<float>(rows, [](const PathRow& r) { return groundPosition(r.state); });
  columns["cross_deflection"] =
      column<double>(rows, [](const PathRow& r) { return crossWindDeflection(r.state); });
  py::list marks;
  for (const PathRow& r : rows)
    marks.append(r.vertex && r.last ? "vertex last" : r.vertex ? "vertex" : r.last ? "last" : "");
  columns["mark"] = marks;
  return columns;
}

}  // namespace fragtraj::python

// The path of one run, step by step, as table columns. Python code only in
// pathColumns.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "model/integration_loop.h"
#include "model/run_data.h"

namespace fragtraj::python {

namespace py = pybind11;

struct PathRow {
  long step = 0;
  RunData state{};
  bool vertex = false;  // this step recorded the vertex
  bool last = false;
};

// Keeps every EVERY-th step, and always the first, the vertex and the last.
class PathRecorder final : public StepObserver {
 public:
  explicit PathRecorder(long every) : every_(every) {}
  void afterStep(const RunData& data, long step, bool vertex) override;
  // The kept rows, the last one marked; the recorder is spent.
  std::vector<PathRow> finish();

 private:
  long every_;
  std::vector<PathRow> rows_;
  PathRow latest_;           // the latest step, kept or not
  bool latestKept_ = false;  // whether rows_ ends with it
  bool any_ = false;
};

// The rows as a dict of equal-length NumPy columns.
py::dict pathColumns(const std::vector<PathRow>& rows);

}  // namespace fragtraj::python

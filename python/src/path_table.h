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

// The kept steps of one run (the table command's), as rows.
class PathRecorder final : public KeptSteps {
 public:
  explicit PathRecorder(long every) : KeptSteps(every) {}
  // The kept rows, the last one marked; the recorder is spent.
  std::vector<PathRow> rows();

 private:
  void keep(const RunData& data, long step, bool vertex, bool last) override {
    rows_.push_back(PathRow{step, data, vertex, last});
  }

  std::vector<PathRow> rows_;
};

// The rows as a dict of equal-length NumPy columns.
py::dict pathColumns(const std::vector<PathRow>& rows);

}  // namespace fragtraj::python

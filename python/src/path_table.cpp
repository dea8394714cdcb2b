// The rows hold the state as the loop left it after each step; nothing is
// interpolated.
#include "path_table.h"

#include "record_columns.h"
#include "cases/step_fields.h"

namespace fragtraj::python {

std::vector<PathRow> PathRecorder::rows() {
  finish();
  return std::move(rows_);
}

py::dict pathColumns(const std::vector<PathRow>& rows) {
  RecordColumns<StepRow> columns(stepRowFields(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PathRow& r = rows[i];
    columns.store(i, StepRow{r.step, &r.state, r.vertex, r.last});
  }
  return columns.take();
}

}  // namespace fragtraj::python

// The fields of a path's step rows (the table command's and Python's table),
// and the first fields of every row the table command writes.
#pragma once

#include <string_view>

#include "flight/flight_path.h"
#include "model/run_case.h"
#include "records/field_table.h"

namespace fragtraj {

// The calculator's state after step STEP, as the run left it (nothing
// interpolated), or a point of the accurate flight in its accepted step STEP.
struct StepRow {
  long step;
  const RunData* state;  // null for the accurate flight
  bool vertex;  // this step recorded the vertex (the accurate flight: holds it, or is it)
  bool last;
  const flight::PathPoint* point = nullptr;  // the accurate flight's
};
// step_number, x, y, t, u, p, path_speed, path_angle, ground_x, cross_deflection, mark.
const FieldTable<StepRow>& stepRowFields();

// What each table row starts with: the case's number, the carried fields, and
// the kind of row (step or result).
struct TableRowStart {
  long caseNumber;
  std::string_view kind;
};
const FieldTable<TableRowStart>& tableRowStartFields();

}  // namespace fragtraj

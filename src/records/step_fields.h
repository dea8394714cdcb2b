// The fields of a path's step rows (the table command's and Python's table),
// and the first fields of every row the table command writes.
#pragma once

#include <string_view>

#include "records/field_table.h"

namespace fragtraj {

// The state after step STEP, as the run left it (nothing interpolated).
struct StepRow {
  long step;
  const RunData* state;
  bool vertex;  // this step recorded the vertex
  bool last;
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

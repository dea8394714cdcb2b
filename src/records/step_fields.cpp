// The step row's table: one line per field.
#include "records/step_fields.h"

#include "model/equations_of_motion.h"
#include "model/results.h"

namespace fragtraj {
namespace {

using enum FieldKind;

// Takes the member as a template argument, so that each plain column of the state gets a function
// of its own without a lambda. The row's state pointer is followed unchecked and must not be null.
template <auto member>
FieldValue stateValue(const StepRow& r) {
  return r.state->*member;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so callers may hold the reference.
// RecordLine::putAll walks the fields as listed, so moving a line here moves the column in the
// output.
const FieldTable<StepRow>& stepRowFields() {
  static const FieldTable<StepRow> table{{
      {{"step_number", whole, "the step's number, 1 for the first"},
       [](const StepRow& r) -> FieldValue { return r.step; }},
      {{"x", single, "horizontal coordinate, m"}, stateValue<&RunData::x>},
      {{"y", single, "height, m"}, stateValue<&RunData::y>},
      {{"t", single, "time, s"}, stateValue<&RunData::t>},
      {{"u", single, "horizontal speed relative to the air, m/s"}, stateValue<&RunData::u>},
      {{"p", single, "slope of the air-relative path"}, stateValue<&RunData::p>},
      {{"path_speed", single, "speed along the air-relative path, m/s"},
       [](const StepRow& r) -> FieldValue { return speedAlongPath(r.state->u, r.state->p); }},
      {{"path_angle", double_, "path angle, degrees"},
       [](const StepRow& r) -> FieldValue { return pathAngleDegrees(*r.state); }},
      {{"ground_x", single, "horizontal position over the ground, range-wind drift included, m"},
       [](const StepRow& r) -> FieldValue { return groundPosition(*r.state); }},
      {{"cross_deflection", double_, "cross-wind deflection so far, m (to the mm)"},
       [](const StepRow& r) -> FieldValue { return crossWindDeflection(*r.state); }},
      {{"mark", text, "vertex (the step recorded the vertex), last (the last step), both or none"},
       [](const StepRow& r) -> FieldValue {
         // Both flags are tested first: a last step that also recorded the vertex would otherwise
         // be marked with one word only. The views point at literals, so they stay valid after the
         // return.
         if (r.vertex && r.last) return std::string_view("vertex last");
         if (r.vertex) return std::string_view("vertex");
         if (r.last) return std::string_view("last");
         return absent;
       }},
  }};
  return table;
}

// The closing 1 is the index at which putAll writes the carried fields: after case (index 0) and
// before record. A field added ahead of record must keep that index in step.
const FieldTable<TableRowStart>& tableRowStartFields() {
  static const FieldTable<TableRowStart> table{
      {{{"case", whole, "the case's number in the input"},
        [](const TableRowStart& r) -> FieldValue { return r.caseNumber; }},
       {{"record", text, "step (a step row) or result (the case's record)"},
        [](const TableRowStart& r) -> FieldValue { return r.kind; }}},
      1};
  return table;
}

}  // namespace fragtraj

// The step row's table: one line per field.
#include "cases/step_fields.h"

#include <cmath>

#include "model/equations_of_motion.h"
#include "model/results.h"

namespace fragtraj {
namespace {

using enum FieldKind;

// The calculator's single or the accurate flight's double.
template <auto calculator, auto accurate>
FieldValue stateValue(const StepRow& r) {
  // The point decides which flight the row belongs to and is tested first, because state is null
  // for the accurate flight. The two members are fixed at compile time: the x field reads
  // PathPoint::airX or RunData::x.
  if (r.point != nullptr) return r.point->*accurate;
  return r.state->*calculator;
}

using flight::PathPoint;

}  // namespace

// Built on the first call and shared from then on. Each getter must handle both kinds of row, so a
// new field needs a value, or absent, for the calculator and for the accurate flight.
const FieldTable<StepRow>& stepRowFields() {
  static const FieldTable<StepRow> table{{
      {{"step_number", whole, "the step's number, 1 for the first"}, fieldOf<&StepRow::step>},
      {{"x", flown, "horizontal coordinate along the line of fire through the air (the range wind's drift left out), m"},
       stateValue<&RunData::x, &PathPoint::airX>},
      {{"y", flown, "height, m"}, stateValue<&RunData::y, &PathPoint::y>},
      {{"t", flown, "time, s"}, stateValue<&RunData::t, &PathPoint::t>},
      {{"u", flown, "horizontal speed relative to the air, m/s"},
       stateValue<&RunData::u, &PathPoint::airHorizontal>},
      {{"p", flown, "slope of the air-relative path"}, stateValue<&RunData::p, &PathPoint::slope>},
      {{"path_speed", flown, "speed along the air-relative path, m/s"},
       [](const StepRow& r) -> FieldValue {
         // The accurate point already holds its air speed; the calculator's is worked out from its
         // horizontal speed and slope.
         if (r.point != nullptr) return r.point->airSpeed;
         return speedAlongPath(r.state->u, r.state->p);
       }},
      {{"path_angle", double_, "path angle, degrees"},
       [](const StepRow& r) -> FieldValue {
         if (r.point != nullptr) return r.point->airAngle;
         return pathAngleDegrees(*r.state);
       }},
      {{"ground_x", flown, "horizontal position over the ground along the line of fire, range-wind drift included, m"},
       [](const StepRow& r) -> FieldValue {
         // PathPoint::x is the position over the ground, while the x field above takes airX;
         // swapping them would move the wind's drift into the wrong column.
         if (r.point != nullptr) return r.point->x;
         return groundPosition(*r.state);
       }},
      {{"cross_deflection", double_, "cross-wind deflection so far, m (the calculator's to the mm)"},
       [](const StepRow& r) -> FieldValue {
         if (r.point != nullptr) return r.point->z;
         return crossWindDeflection(*r.state);
       }},
      {{"mark", text, "vertex (the step recorded the vertex; of the accurate flight: holds it, or a sample at it), last (the last step, or the landing), both or none"},
       [](const StepRow& r) -> FieldValue {
         // Both flags are tested together first, otherwise a step that is vertex and last would be
         // marked only "vertex". With neither set the field is absent, not a word.
         if (r.vertex && r.last) return std::string_view("vertex last");
         if (r.vertex) return std::string_view("vertex");
         if (r.last) return std::string_view("last");
         return absent;
       }},
      {{"mach", double_, "the accurate flight's Mach number: the speed through the air over the speed of sound at the height (where its drag table is read); empty for the calculator"},
       [](const StepRow& r) -> FieldValue {
         // The null test guards the read after it, and a Mach number that is NaN or infinite is
         // left absent too.
         if (r.point == nullptr || !std::isfinite(r.point->mach)) return absent;
         return r.point->mach;
       }},
  }};
  return table;
}

// Both fields come straight from the struct, with no choice between flights. kind is a view, so
// the text behind it must outlive the TableRowStart that is read.
const FieldTable<TableRowStart>& tableRowStartFields() {
  static const FieldTable<TableRowStart> table{
      {{{"case", whole, "the case's number in the input"}, fieldOf<&TableRowStart::caseNumber>},
       {{"record", text, "step (a step row) or result (the case's record)"}, fieldOf<&TableRowStart::kind>}},
      1};
  return table;
}

}  // namespace fragtraj

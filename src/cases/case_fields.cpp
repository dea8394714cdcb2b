// The case record's table: one line per field.
#include "cases/case_fields.h"

#include "flight/flight_choice.h"

namespace fragtraj {
namespace {

using enum FieldKind;

// The calculator's results of a run that has them (not refused, not stopped).
const ResultValues* valuesOf(const CaseResult& r) {
  // A run with status ended passes this test and keeps its values; only a stopped one loses them.
  // The outcome stays reachable for a stopped run, so fields that read r.outcome directly still
  // have something to show. The pointer leads into the caller's outcome and lasts no longer than
  // it.
  return r.outcome != nullptr && r.outcome->status != RunStatus::stopped ? &r.outcome->values
                                                                         : nullptr;
}

// The accurate flight's results, once it landed: where it gave up is no result.
const flight::AccurateResults* accurateValuesOf(const CaseResult& r) {
  // Stricter than the calculator's rule: a flight that did not land is also reported as ended, yet
  // it gives no values, while an ended calculator run does.
  return r.accurate != nullptr && r.accurate->landed ? &r.accurate->values : nullptr;
}

// A result value of either flight (the calculator's a single, the accurate
// flight's a double), absent when there are none.
template <auto calculator, auto accurate>
FieldValue resultValue(const CaseResult& r) {
  // The member pointers are template arguments, so each instantiation is a plain function that can
  // stand in the table as a field's reader. The calculator is asked first; a stopped run yields
  // null here and falls through to the accurate flight, which is null when only the calculator
  // ran.
  if (const ResultValues* values = valuesOf(r)) return values->*calculator;
  if (const flight::AccurateResults* values = accurateValuesOf(r)) return values->*accurate;
  return absent;
}

// A value of the calculator run's comparison with its own flight, absent when not compared.
template <auto member>
FieldValue comparisonValue(const CaseResult& r) {
  const RunCheck* check = r.check();
  // A run can have a check without a comparison, so both are tested before the comparison is
  // dereferenced.
  if (check == nullptr || !check->comparison) return absent;
  // Binds as (*check->comparison).*member: the comparison is dereferenced first, then the member
  // is picked from it.
  return *check->comparison.*member;
}

// A value of the accurate flight alone, reached by MEMBERS.
template <auto... members>
FieldValue accurateValue(const CaseResult& r) {
  // Landing is not asked for here, so the tolerance and the step counts are still reported for a
  // flight that gave up.
  if (r.accurate == nullptr) return absent;
  // The members are followed in turn: &AccurateOutcome::steps, then &StepCounts::accepted, reads
  // r.accurate->steps.accepted.
  return fieldOf<members...>(*r.accurate);
}

// A text of the accurate flight's drag table (its name, its digest); absent
// without a table, or when the text is empty.
template <auto text>
FieldValue dragText(const CaseResult& r) {
  // The null tests must come before the call through r.drag. Asking for r.accurate too keeps a
  // table set beside a calculator run or a refused case out of the record.
  if (r.accurate == nullptr || r.drag == nullptr || (r.drag->*text)().empty()) return absent;
  // The view copies nothing: the member function named by text must refer to text the table itself
  // holds, and the table must outlive the field value.
  return std::string_view((r.drag->*text)());
}

using flight::AccurateOutcome;
using flight::StepCounts;

// Matched to entryNames by position alone, so the two must be reordered together. A surplus text
// does not compile, but a missing one does and leaves the last entry with an empty meaning.
constexpr std::array<std::string_view, entryCount> entryMeanings{
    "launch point's horizontal coordinate, m",
    "launch height above the ground, m",
    "departure angle above the horizontal, degrees",
    "departure speed, m/s",
    "air temperature at the site, degrees C",
    "propellant temperature, degrees C",
    "air pressure at the site, mm Hg",
    "relative humidity as a fraction",
    "form coefficient of the fragment",
    "fragment mass, kg",
    "fragment density, kg/m^3",
    "range wind, m/s, positive downrange",
    "cross wind, m/s",
    "integration step, m of horizontal distance"};

}  // namespace

const FieldTable<EntryTexts>& entryFields() {
  // Built on the first call and then shared; the language makes that first construction happen
  // once even when threads race for it, and the returned reference stays good between calls.
  static const FieldTable<EntryTexts> table = [] {
    FieldTable<EntryTexts> t;
    // Each reader captures its index by value, because the loop variable is gone by the time a
    // reader is called. The view it returns points into the caller's texts.
    for (std::size_t entry = 0; entry < entryCount; ++entry)
      t.fields.push_back({{entryNames[entry], text, entryMeanings[entry]},
                          [entry](const EntryTexts& texts) { return std::string_view(texts[entry]); }});
    return t;
  }();
  return table;
}

// The status is not looked at, so a stopped run still hands out its check although its result
// fields are absent. The calculator takes precedence should both pointers be set.
const RunCheck* CaseResult::check() const {
  if (outcome != nullptr) return &outcome->check;
  if (accurate != nullptr) return &accurate->check;
  return nullptr;
}

const FieldTable<CaseResult>& caseResultFields() {
  using Values = ResultValues;
  using Accurate = flight::AccurateResults;
  // Every reader here must cope with both run pointers null, as a refused case has them, and
  // therefore tests before it reads. A new field needs the same care.
  static const FieldTable<CaseResult> table{{
      {{"range", flown, "horizontal range along the line of fire, m, ground-fixed, range-wind drift included: the calculator's carried along the final slope to height 0 and rounded to 2 decimals as a single (report row 11), the accurate flight's where the path meets the ground"},
       resultValue<&Values::range, &Accurate::range>},
      {{"y_at_range", flown, "the corresponding height, m: 0 for every finite final height (row 12)"},
       resultValue<&Values::yAtRange, &Accurate::yAtRange>},
      {{"departure_angle", flown, "departure angle as entered, degrees; the calculator's rounded to 4 decimals (row 13)"},
       resultValue<&Values::departureAngle, &Accurate::departureAngle>},
      {{"time_of_flight", flown, "time of flight, s; the calculator's rounded to 2 decimals (row 14)"},
       resultValue<&Values::timeOfFlight, &Accurate::timeOfFlight>},
      {{"terminal_speed", flown, "terminal speed through the air, m/s; the calculator's rounded to a whole number, halves up (row 15)"},
       resultValue<&Values::terminalSpeed, &Accurate::terminalSpeed>},
      {{"terminal_angle", flown, "terminal path angle through the air, degrees, negative while falling; the calculator's to 4 decimals (row 16)"},
       resultValue<&Values::terminalAngle, &Accurate::terminalAngle>},
      {{"deflection", double_, "cross-wind deflection, m, + to the right; the calculator's rounded to 3 decimals (row 17), the accurate flight's out of its path"},
       resultValue<&Values::deflection, &Accurate::deflection>},
      {{"vertex_x", flown, "horizontal position of the vertex, m, range-wind drift included; the calculator's to 1 decimal (row 18), the accurate flight's the highest point (the launch point when it never climbs)"},
       resultValue<&Values::vertexX, &Accurate::vertexX>},
      {{"vertex_y", flown, "height of the vertex, m; the calculator's to 2 decimals (row 18)"},
       resultValue<&Values::vertexY, &Accurate::vertexY>},
      {{"ballistic_coefficient", single, "the ballistic coefficient derived from form coefficient, mass and density, as stored (row 19)"},
       [](const CaseResult& r) -> FieldValue {
         if (const ResultValues* values = valuesOf(r)) return values->ballisticCoefficient;
         // The field is declared single for both flights, so the accurate flight's value is
         // narrowed here; that is why this field has its own reader instead of resultValue.
         if (const Accurate* values = accurateValuesOf(r)) return static_cast<float>(values->ballisticCoefficient);
         return absent;
       }},
      {{"steps", whole, "the calculator's integration steps begun, or the accurate flight's accepted steps"},
       [](const CaseResult& r) -> FieldValue {
         // Read from the outcome and not through valuesOf, so a stopped run still tells how many
         // steps it had begun.
         if (r.outcome != nullptr) return r.outcome->steps;
         return accurateValue<&AccurateOutcome::steps, &StepCounts::accepted>(r);
       }},
      {{"status", text, "landed (the calculator's stop rule held, or the accurate flight found where its path meets the ground), ended (the loop ended because the stop rule could never hold, or the accurate flight gave up), stopped (a fault answered No: no results) or refused (the case did not run)"},
       [](const CaseResult& r) -> FieldValue {
         if (r.outcome != nullptr) return statusName(r.outcome->status);
         // The accurate flight knows only whether it landed, so its flag is mapped onto two of the
         // calculator's statuses; it never reports stopped.
         if (r.accurate != nullptr) return statusName(r.accurate->landed ? RunStatus::landed : RunStatus::ended);
         // Reached only when nothing ran. The default text is refused; a caller that wants no
         // status at all sets it empty.
         if (r.noRunStatus.empty()) return absent;
         return r.noRunStatus;
       }},
      {{"faults", list, "the calculator's first 100 faults met, in order, as code:statement:step (JSON: objects); step 0 is before the first step"},
       [](const CaseResult& r) -> FieldValue {
         // A list without content is an empty span, not absent, so an accurate flight shows an
         // empty fault list beside an absent fault_count.
         if (r.outcome == nullptr) return std::span<const FaultRecord>{};
         return std::span<const FaultRecord>(r.outcome->faults);
       }},
      {{"fault_count", whole, "every fault the calculator met, kept in faults or not"},
       [](const CaseResult& r) -> FieldValue {
         // Absent and 0 differ: 0 means the calculator ran and met no fault, absent that it did
         // not run. With 250 faults the count says 250 while the list above stops at 100.
         if (r.outcome == nullptr) return absent;
         return r.outcome->faultCount;
       }},
      {{"check", text, "ok, implausible (a rule of physics or of the method broken: the numbers are not the case's) or unconverged (the calculator's numbers more than the tolerance, --converge, from the path its own equations give; the accurate flight not solved to its tolerance)"},
       [](const CaseResult& r) -> FieldValue {
         if (const RunCheck* check = r.check()) return checkStatusName(check->status);
         return absent;
       }},
      {{"check_notes", text, "why the check is not ok, in words, one note per rule broken, apart by semicolons"},
       [](const CaseResult& r) -> FieldValue {
         // The notes pass through as they are, even when empty, so absent means that nothing ran.
         if (const RunCheck* check = r.check()) return std::string_view(check->notes);
         return absent;
       }},
      {{"warnings", text, "entries no real case holds, each with what may have been meant (humidity 80: a fraction is 0.8), apart by semicolons; the run is the same"},
       [](const CaseResult& r) -> FieldValue {
         // Taken whatever the status, so a stopped run or a flight that gave up keeps its
         // warnings.
         if (r.outcome != nullptr) return r.outcome->warnings.text();
         if (r.accurate != nullptr) return r.accurate->warnings.text();
         return absent;
       }},
      {{"range_difference", double_, "the calculator's range's difference from the path its own launch state and equations give (flown accurately), relative to it; empty when not compared"},
       comparisonValue<&FlightComparison::range>},
      {{"time_difference", double_, "the time of flight's difference from it, relative"},
       comparisonValue<&FlightComparison::timeOfFlight>},
      {{"speed_difference", double_, "the terminal speed's (before its rounding) difference from it, relative"},
       comparisonValue<&FlightComparison::terminalSpeed>},
      {{"flight", text, "calculator (fixed steps over the horizontal distance, as the calculator runs) or accurate (over time to the tolerance rtol, landing where the path meets the ground)"},
       [](const CaseResult& r) -> FieldValue {
         // The flight that ran, not the one asked for. These names must remain ones parseFlight
         // accepts, since storeFlight checks a record's flight field with it when the record is
         // read back as a case.
         if (r.outcome != nullptr) return flightName(Flight::calculator);
         if (r.accurate != nullptr) return flightName(Flight::accurate);
         return absent;
       }},
      {{"rtol", double_, "the accurate flight's relative tolerance; empty for the calculator"},
       accurateValue<&AccurateOutcome::rtol>},
      {{"impact_speed", double_, "the accurate flight's speed over the ground where it lands, m/s (the impact's energy); empty for the calculator"},
       [](const CaseResult& r) -> FieldValue {
         // Needs a landing, unlike rtol and the step counts, and has no calculator counterpart to
         // pair with in resultValue.
         if (const Accurate* values = accurateValuesOf(r)) return values->impactSpeed;
         return absent;
       }},
      {{"rejected_steps", whole, "the accurate flight's steps tried and rejected by its step control, or taken again to end at a corner of its drag table; empty for the calculator"},
       accurateValue<&AccurateOutcome::steps, &StepCounts::rejected>},
      {{"evaluations", whole, "the accurate flight's evaluations of the equations of motion; empty for the calculator"},
       accurateValue<&AccurateOutcome::steps, &StepCounts::evaluations>},
      {{"drag", text, "the accurate flight's drag table by Mach number: the --drag file's name as given; empty without a table or for one given as points (Python's drag=)"},
       dragText<&flight::MachDragTable::name>},
      {{"drag_digest", text, "16 hex digits of that table's points alone, the same for the same points from any file, description or list (a field's summary names its table so); empty without a table"},
       dragText<&flight::MachDragTable::digest>},
      {{"report", list, "the nine result rows as the panel shows them, trailing blanks trimmed (the accurate flight's values in their shortest exact texts); empty when stopped", false},
       [](const CaseResult& r) -> FieldValue {
         // A non-null result from valuesOf implies that r.outcome is set, so the report is reached
         // without another test; the next line relies on the same for r.accurate. A stopped run,
         // or a flight that did not land, falls to the empty list.
         if (valuesOf(r) != nullptr) return std::span<const std::string>(r.outcome->report);
         if (accurateValuesOf(r) != nullptr) return std::span<const std::string>(r.accurate->report);
         return std::span<const std::string>{};
       }},
  }};
  return table;
}

const FieldTable<CaseRecord>& caseRecordFields() {
  static const FieldTable<CaseRecord> table = [] {
    FieldTable<CaseRecord> t;
    // Each part's readers expect their own type, and reach leads from the whole record to it.
    // CaseRecord holds the entries by pointer, so that pointer must be set before an entry field
    // is read. A field added to either part's table appears here without a change.
    appendPart(t, entryFields(), reach<&CaseRecord::entries>);
    // The result is held by value, but the outcome, flight and drag table it points to are
    // borrowed and must live until the record has been written.
    appendPart(t, caseResultFields(), reach<&CaseRecord::result>);
    return t;
  }();
  return table;
}

}  // namespace fragtraj

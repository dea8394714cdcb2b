// The case record's table: one line per field.
#include "records/case_fields.h"

namespace fragtraj {
namespace {

using enum FieldKind;

// The results of a run that has them (not refused, not stopped).
const ResultValues* valuesOf(const CaseResult& r) {
  // A refused case has a null outcome and a stopped run has one whose values must not be shown, so
  // both give null here. The pointer leads into the outcome itself and lasts no longer than it
  // does.
  return r.outcome != nullptr && r.outcome->status != RunStatus::stopped ? &r.outcome->values
                                                                         : nullptr;
}

// A result value, absent when there are none.
template <auto member>
FieldValue resultValue(const CaseResult& r) {
  // The member is a template argument, so each table line gets a plain function of its own with
  // nothing captured. Going through valuesOf is what blanks these fields for a stopped run as well
  // as a refused one.
  const ResultValues* values = valuesOf(r);
  if (values == nullptr) return absent;
  // The variant alternative follows the member's own type. Nothing checks it against the kind
  // named in the table, so a change to one must be matched in the other.
  return values->*member;
}

// A value of the run's comparison with a finer step, absent when not compared.
template <auto member>
FieldValue comparisonValue(const CaseResult& r) {
  // The null test has to come first, since the comparison lives inside the outcome. Unlike
  // resultValue, this does not look at the run's status.
  if (r.outcome == nullptr || !r.outcome->check.comparison) return absent;
  return *r.outcome->check.comparison.*member;
}

// Paired with entryNames by index alone, so the order must be the same. A text too few would still
// compile and leave the last meaning empty.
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

// Built once, at the first call, and then shared by reference for the rest of the process.
const FieldTable<EntryTexts>& entryFields() {
  static const FieldTable<EntryTexts> table = [] {
    FieldTable<EntryTexts> t;
    // The index is captured by value because the lambda outlives the loop. What it returns is a
    // view into the caller's texts, not a copy, so those texts must outlive the value.
    for (std::size_t entry = 0; entry < entryCount; ++entry)
      t.fields.push_back({{entryNames[entry], text, entryMeanings[entry]},
                          [entry](const EntryTexts& texts) { return std::string_view(texts[entry]); }});
    return t;
  }();
  return table;
}

const FieldTable<CaseResult>& caseResultFields() {
  static const FieldTable<CaseResult> table{{
      {{"range", single, "horizontal range, m: ground-fixed, range-wind drift included, carried along the final slope to height 0 and rounded to 2 decimals (report row 11)"},
       resultValue<&ResultValues::range>},
      {{"y_at_range", single, "the corresponding height, m: 0 for every finite final height (row 12)"}, resultValue<&ResultValues::yAtRange>},
      {{"departure_angle", single, "departure angle as entered, degrees, rounded to 4 decimals (row 13)"},
       resultValue<&ResultValues::departureAngle>},
      {{"time_of_flight", single, "time of flight, s, rounded to 2 decimals (row 14)"},
       resultValue<&ResultValues::timeOfFlight>},
      {{"terminal_speed", single, "terminal speed along the air-relative path, m/s, rounded to a whole number, halves up (row 15)"},
       resultValue<&ResultValues::terminalSpeed>},
      {{"terminal_angle", single, "terminal path angle, degrees, negative while falling, 4 decimals (row 16)"},
       resultValue<&ResultValues::terminalAngle>},
      {{"deflection", double_, "cross-wind deflection, m, a double rounded to 3 decimals (row 17)"}, resultValue<&ResultValues::deflection>},
      {{"vertex_x", single, "horizontal position of the vertex, m, range-wind drift included, 1 decimal (row 18)"},
       resultValue<&ResultValues::vertexX>},
      {{"vertex_y", single, "height of the vertex, m, 2 decimals (row 18)"}, resultValue<&ResultValues::vertexY>},
      {{"ballistic_coefficient", single, "the ballistic coefficient derived from form coefficient, mass and density, as stored (row 19)"},
       resultValue<&ResultValues::ballisticCoefficient>},
      {{"steps", whole, "integration steps begun"},
       [](const CaseResult& r) -> FieldValue {
         // Tests the outcome and not valuesOf, so a stopped run still tells how many steps it
         // began.
         if (r.outcome == nullptr) return absent;
         return r.outcome->steps;
       }},
      {{"status", text, "landed (the stop rule held), ended (the loop ended because the stop rule could never hold), stopped (a fault answered No: no results) or refused (the case did not run)"},
       [](const CaseResult& r) -> FieldValue {
         // The outcome's own status wins: noRunStatus, "refused" unless set, counts only when
         // there is no outcome.
         if (r.outcome != nullptr) return statusName(r.outcome->status);
         // An empty noRunStatus becomes no value at all, which JSON shows as null and not as an
         // empty text.
         if (r.noRunStatus.empty()) return absent;
         return r.noRunStatus;
       }},
      {{"faults", list, "the first 100 faults met, in order, as code:statement:step (JSON: objects); step 0 is before the first step"},
       [](const CaseResult& r) -> FieldValue {
         // Without a run this is an empty list, not absent, so a reader of the field gets a list
         // either way.
         if (r.outcome == nullptr) return std::span<const FaultRecord>{};
         return std::span<const FaultRecord>(r.outcome->faults);
       }},
      {{"fault_count", whole, "every fault met, kept in faults or not"},
       [](const CaseResult& r) -> FieldValue {
         // Counted apart from the list: with 250 faults met, this gives 250 while faults holds the
         // first 100.
         if (r.outcome == nullptr) return absent;
         return r.outcome->faultCount;
       }},
      {{"check", text, "ok, implausible (a rule of physics or of the method broken: the numbers are not the case's) or unconverged (a finer step gives other numbers, with --converge)"},
       [](const CaseResult& r) -> FieldValue {
         if (r.outcome == nullptr) return absent;
         return checkStatusName(r.outcome->check.status);
       }},
      {{"check_notes", text, "why the check is not ok, in words, one note per rule broken, apart by semicolons"},
       [](const CaseResult& r) -> FieldValue {
         // Absent means that no run took place; a run without notes gives an empty text instead.
         // The view points into the outcome's own string.
         if (r.outcome == nullptr) return absent;
         return std::string_view(r.outcome->check.notes);
       }},
      {{"warnings", text, "entries no real case holds, each with what may have been meant (humidity 80: a fraction is 0.8), apart by semicolons; the run is the same"},
       [](const CaseResult& r) -> FieldValue {
         if (r.outcome == nullptr) return absent;
         return r.outcome->warnings.text();
       }},
      {{"compared_step", single, "with --converge: the finer step the run was last compared with; empty when not compared"},
       comparisonValue<&StepComparison::step>},
      {{"range_difference", double_, "with --converge: the range's difference from the run at compared_step, relative to it"},
       comparisonValue<&StepComparison::range>},
      {{"time_difference", double_, "with --converge: the time of flight's difference, relative"},
       comparisonValue<&StepComparison::timeOfFlight>},
      {{"speed_difference", double_, "with --converge: the terminal speed's difference, relative"},
       comparisonValue<&StepComparison::terminalSpeed>},
      {{"report", list, "the nine result rows as the panel shows them, trailing blanks trimmed; empty when stopped", false},
       [](const CaseResult& r) -> FieldValue {
         // Goes by valuesOf, since a stopped run has an outcome but no rows to show. The false in
         // the field's info keeps the rows out of CSV names.
         if (valuesOf(r) == nullptr) return std::span<const std::string>{};
         return std::span<const std::string>(r.outcome->report);
       }},
  }};
  return table;
}

const FieldTable<CaseRecord>& caseRecordFields() {
  // The two part tables are copied in at the first call, entries before results. Only their fields
  // are taken; carriedAt stays 0 here, which puts carried columns ahead of the first entry.
  static const FieldTable<CaseRecord> table = [] {
    FieldTable<CaseRecord> t;
    // The reference return type matters: without it the lambda would return a copy of the texts,
    // and the field's view would point into that copy after its end. The entries pointer is
    // followed unchecked, so it must not be null.
    appendPart(t, entryFields(), [](const CaseRecord& r) -> const EntryTexts& { return *r.entries; });
    appendPart(t, caseResultFields(), [](const CaseRecord& r) -> const CaseResult& { return r.result; });
    return t;
  }();
  return table;
}

}  // namespace fragtraj

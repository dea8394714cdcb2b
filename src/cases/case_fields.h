// The fields of the case record, as batch writes it and every other record
// that holds a run repeats: the fourteen entries as given, then the results.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "flight/accurate_flight.h"
#include "flight/mach_drag_table.h"
#include "model/run_case.h"
#include "records/field_table.h"

namespace fragtraj {

// The entries as texts, in the form's order.
using EntryTexts = std::array<std::string, entryCount>;

// One run's results, or none: the calculator's run or the accurate flight.
struct CaseResult {
  const RunOutcome* outcome = nullptr;  // the calculator's run
  const flight::AccurateOutcome* accurate = nullptr;  // or the accurate flight; both null: the case did not run
  // The status when it did not run (a refused case); empty: none (null).
  std::string_view noRunStatus = "refused";
  const flight::MachDragTable* drag = nullptr;  // the accurate flight's table by Mach number, if any

  bool ran() const { return outcome != nullptr || accurate != nullptr; }
  // The check of whichever ran; null when none did.
  const RunCheck* check() const;
};

// The fourteen entries, named as the form's entries are.
const FieldTable<EntryTexts>& entryFields();

// range ... ballistic_coefficient, impact_speed, flight, the step counts,
// status, faults, the check, then the report's rows (JSON Lines only). A stopped run has its steps, status and faults, and
// no results.
const FieldTable<CaseResult>& caseResultFields();

// The record batch writes: the carried fields, the entries, the results.
struct CaseRecord {
  const EntryTexts* entries;
  CaseResult result;
};
const FieldTable<CaseRecord>& caseRecordFields();

}  // namespace fragtraj

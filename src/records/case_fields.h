// The fields of the case record, as batch writes it and every other record
// that holds a run repeats: the fourteen entries as given, then the results.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "records/field_table.h"

namespace fragtraj {

// The entries as texts, in the form's order.
using EntryTexts = std::array<std::string, entryCount>;

// One run's results, or none.
struct CaseResult {
  const RunOutcome* outcome = nullptr;  // null: the case did not run
  // The status when it did not run (a refused case); empty: none (null).
  std::string_view noRunStatus = "refused";
};

// The fourteen entries, named as the form's entries are.
const FieldTable<EntryTexts>& entryFields();

// range ... ballistic_coefficient, steps, status, faults, then the report's
// rows (JSON Lines only). A stopped run has its steps, status and faults, and
// no results.
const FieldTable<CaseResult>& caseResultFields();

// The record batch writes: the carried fields, the entries, the results.
struct CaseRecord {
  const EntryTexts* entries;
  CaseResult result;
};
const FieldTable<CaseRecord>& caseRecordFields();

}  // namespace fragtraj

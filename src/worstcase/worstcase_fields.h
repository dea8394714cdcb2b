// The fields of the worst-case records: maxrange's record, its range curve's
// and envelope's rows, a grid point's row, and solve's record.
#pragma once

#include <string_view>

#include "cases/case_fields.h"
#include "worstcase/max_range.h"
#include "worstcase/range_solve.h"
#include "worstcase/safety_envelope.h"

namespace fragtraj {

// maxrange: the entries, best_angle, max_range, the case's result fields at
// the best angle, runs.
struct MaxRangeRecord {
  const EntryTexts* entries;
  const MaxRangeResult* result;  // null: a refused case
};
const FieldTable<MaxRangeRecord>& maxRangeRecordFields();

// The range curve's points and the envelope's bins.
const FieldTable<CurvePoint>& curvePointFields();
const FieldTable<SafetyEnvelope::Bin>& envelopeBinFields();

// A row of --curve or --envelope: the case's record number and one point or bin.
struct CurveRow {
  long record;
  const CurvePoint* point;
};
const FieldTable<CurveRow>& curveRowFields();
struct EnvelopeRow {
  long record;
  const SafetyEnvelope::Bin* bin;
};
const FieldTable<EnvelopeRow>& envelopeRowFields();

// A grid point's maximum range, after the grid's entries (Python's maxrange_grid).
const FieldTable<MaxRangeResult>& gridRowFields();

// solve: one record per solution; a refused case has one with no solution.
struct SolveRecord {
  const EntryTexts* entries;
  const SolveSettings* settings;
  const Solution* solution;  // null: a refused case
  std::string_view path;     // low or high for angle's two paths; empty: none
  long runs;
};
const FieldTable<SolveRecord>& solveRecordFields();

}  // namespace fragtraj

// The worst-case records' tables: one line per field.
#include "worstcase/worstcase_fields.h"

#include <cmath>

namespace fragtraj {
namespace {

using enum FieldKind;

// A null result stands for a refused case, so a refused case and a search without a landing both
// fail this test. The helpers below read a result's values only after it has passed.
bool found(const MaxRangeResult* r) { return r != nullptr && r->status == MaxRangeStatus::found; }

// The run at the best angle; the status says why there is none.
CaseResult bestRunOf(const MaxRangeRecord& r) {
  // Null must be handled first: found() is false for null too, and the next line reads the status
  // of the result it rejects.
  if (r.result == nullptr) return {nullptr, nullptr, "refused"};
  if (!found(r.result)) return {nullptr, nullptr, statusName(r.result->status)};
  return r.result->best.result();
}

// A value of the search that is there only when it found one.
FieldValue ifFound(const MaxRangeResult* r, float value) {
  // VALUE is worked out by the caller before this test runs, so the test cannot protect a read
  // through a null pointer. A caller whose result may be null must guard that read itself.
  if (!found(r)) return absent;
  return value;
}

// A range of FLIGHT: the calculator's a single, the accurate flight's a double.
FieldValue flownRange(Flight flight, double range) {
  // The cast decides which type the FieldValue holds, so one column can carry singles in one
  // record and doubles in another. Columns filled from here are therefore declared flown, not
  // single or double_.
  if (flight == Flight::calculator) return static_cast<float>(range);
  return range;
}

FieldValue maxRangeOf(const MaxRangeResult* r) {
  if (!found(r)) return absent;
  return flownRange(r->flight, r->maxRange);
}

// A value that is NaN when there is none.
FieldValue unlessNan(float value) {
  if (std::isnan(value)) return absent;
  return value;
}

// A scanned run's value; a stopped run has none.
template <auto member>
FieldValue ranValue(const CurvePoint& p) {
  // Only a stopped run is left blank; a run that ended without landing still shows its values. The
  // member is a template argument, so each use is a plain function that needs no captured state.
  // Angle, status, fault_count and check do not pass through here and are shown for a stopped run
  // as well.
  if (p.status == RunStatus::stopped) return absent;
  return p.*member;
}

// Solved and unresolved are the outcomes with a run to show. Out_of_reach, not_monotonic,
// no_landing and a refused case (null) have none, so their value and result fields must not be
// read from the solution.
bool ran(const Solution* s) {
  return s != nullptr && (s->status == SolveStatus::solved || s->status == SolveStatus::unresolved);
}

}  // namespace

// The table is built on the first call and kept for the rest of the program, so the reference
// returned stays valid; the language makes that first call safe across threads. The order of the
// appends is the order of the columns.
const FieldTable<MaxRangeRecord>& maxRangeRecordFields() {
  static const FieldTable<MaxRangeRecord> table = [] {
    FieldTable<MaxRangeRecord> t;
    appendPart(t, entryFields(), reach<&MaxRangeRecord::entries>);
    // The 0 for a null result only avoids reading through the pointer: ifFound then returns
    // absent, so that 0 is never shown as an angle.
    t.fields.push_back({{"best_angle", single, "the departure angle of the greatest range, degrees"},
                        [](const MaxRangeRecord& r) { return ifFound(r.result, r.result ? r.result->bestAngle : 0); }});
    t.fields.push_back({{"max_range", flown, "the greatest range, m (the calculator's as the report gives it, row 11)"},
                        [](const MaxRangeRecord& r) { return maxRangeOf(r.result); }});
    // These fields are appended even when there is no best run: bestRunOf then hands over null
    // pointers with refused or the search's status as the reason.
    appendPart(t, caseResultFields(), bestRunOf);
    // Not passed through ifFound: a search that found nothing still reports the runs it made, and
    // a refused case reports 0, not absent.
    t.fields.push_back({{"runs", whole, "runs made by the scan and the refinement, and with an envelope its paths between the scanned angles"},
                        [](const MaxRangeRecord& r) -> FieldValue { return r.result ? r.result->runs : 0L; }});
    return t;
  }();
  return table;
}

const FieldTable<CurvePoint>& curvePointFields() {
  static const FieldTable<CurvePoint> table{{
      {{"angle", single, "the scanned departure angle, degrees"}, fieldOf<&CurvePoint::angle>},
      {{"range", single, "the report's range at that angle, m"},
       ranValue<&CurvePoint::range>},
      {{"time_of_flight", single, "time of flight, s"},
       ranValue<&CurvePoint::timeOfFlight>},
      {{"terminal_speed", single, "terminal speed, m/s"},
       ranValue<&CurvePoint::terminalSpeed>},
      {{"impact_energy", single, "kinetic energy at the terminal speed (the accurate flight's at its impact speed over the ground), J"},
       ranValue<&CurvePoint::impactEnergy>},
      {{"status", text, "landed, ended or stopped"},
       [](const CurvePoint& p) -> FieldValue { return statusName(p.status); }},
      {{"fault_count", whole, "faults met on that run"}, fieldOf<&CurvePoint::faults>},
      {{"check", text, "the run's check: ok, implausible or unconverged; only ok runs count"},
       [](const CurvePoint& p) -> FieldValue { return checkStatusName(p.check); }},
  }};
  return table;
}

// Rows need not adjoin. The envelope lists only the bins a path has reached, so one row's from may
// lie beyond the to of the row before.
const FieldTable<SafetyEnvelope::Bin>& envelopeBinFields() {
  // The bin's ends as singles: 0.3, not the double nearest 3 x 0.1.
  using Bin = SafetyEnvelope::Bin;
  static const FieldTable<Bin> table{{
      {{"from", single, "the bin's near end, m of ground distance"},
       [](const Bin& b) -> FieldValue { return static_cast<float>(b.from); }},
      {{"to", single, "the bin's far end, m"},
       [](const Bin& b) -> FieldValue { return static_cast<float>(b.to); }},
      {{"height", single, "the greatest height any scanned path reaches over the bin, m"}, fieldOf<&Bin::height>},
  }};
  return table;
}

namespace {

// Shared by the curve and envelope tables, so that rows of both name their case by the same
// column.
const FieldInfo recordNumber{"record", whole, "the number of the case's record"};

}  // namespace

const FieldTable<CurveRow>& curveRowFields() {
  static const FieldTable<CurveRow> table = [] {
    // The outer braces are the table, the next its list of fields, the innermost the single field
    // that opens it. The point's own columns follow.
    FieldTable<CurveRow> t{{{recordNumber, fieldOf<&CurveRow::record>}}};
    appendPart(t, curvePointFields(), reach<&CurveRow::point>);
    return t;
  }();
  return table;
}

// A row holds a pointer to its bin, not a copy, so the bin must stay in place until the row's
// fields have been read.
const FieldTable<EnvelopeRow>& envelopeRowFields() {
  static const FieldTable<EnvelopeRow> table = [] {
    FieldTable<EnvelopeRow> t{{{recordNumber, fieldOf<&EnvelopeRow::record>}}};
    appendPart(t, envelopeBinFields(), reach<&EnvelopeRow::bin>);
    return t;
  }();
  return table;
}

// Reads the result itself, not a record that may lack one, so no null case arises here. There are
// no case result fields either, which is why the table has a status column of its own.
const FieldTable<MaxRangeResult>& gridRowFields() {
  static const FieldTable<MaxRangeResult> table{{
      {{"best_angle", single, "the departure angle of the greatest range, degrees"},
       [](const MaxRangeResult& r) { return ifFound(&r, r.bestAngle); }},
      {{"max_range", flown, "the greatest range, m"},
       [](const MaxRangeResult& r) { return maxRangeOf(&r); }},
      {{"runs", whole, "runs made by the scan and the refinement, and with an envelope its paths between the scanned angles"},
       fieldOf<&MaxRangeResult::runs>},
      {{"status", text, "found or no_landing"},
       [](const MaxRangeResult& r) -> FieldValue { return statusName(r.status); }},
  }};
  return table;
}

// SETTINGS is read without a null test, for a refused case as well, so each record must have it
// set. SOLUTION may be null, and each field that reads it tests for that first.
const FieldTable<SolveRecord>& solveRecordFields() {
  static const FieldTable<SolveRecord> table = [] {
    FieldTable<SolveRecord> t;
    appendPart(t, entryFields(), reach<&SolveRecord::entries>);
    // Gathered in a list of their own because the table already holds the entry fields; the block
    // is then inserted behind them, ahead of the result fields.
    const std::vector<Field<SolveRecord>> lead{
        {{"solve_for", text, "the entry solved for: speed, angle, form_coefficient or mass"},
         [](const SolveRecord& r) -> FieldValue { return entryNameOf(r.settings->unknown); }},
        {{"target", double_, "the range to meet, m"}, fieldOf<&SolveRecord::settings, &SolveSettings::target>},
        {{"path", text, "low or high, for angle's two paths; none otherwise"},
         [](const SolveRecord& r) -> FieldValue {
           if (r.path.empty()) return absent;
           return r.path;
         }},
        {{"value", single, "the value found (unresolved: the nearest tried)"},
         [](const SolveRecord& r) -> FieldValue {
           if (!ran(r.solution)) return absent;
           return r.solution->value;
         }},
        {{"solution", text, "solved, out_of_reach, not_monotonic, unresolved or no_landing"},
         [](const SolveRecord& r) -> FieldValue {
           // A refused case leaves this column absent; the word refused appears among the result
           // fields below instead.
           if (r.solution == nullptr) return absent;
           return statusName(r.solution->status);
         }},
        {{"limit_value", single, "out_of_reach: the value giving the nearest reachable range"},
         [](const SolveRecord& r) { return r.solution ? unlessNan(r.solution->limitValue) : absent; }},
        {{"limit_range", flown, "out_of_reach: the nearest reachable range, m"},
         [](const SolveRecord& r) {
           // FieldValue is spelled out because the lambda declares no return type, so both returns
           // must have the same one, and flownRange returns a FieldValue.
           if (r.solution == nullptr || std::isnan(r.solution->limitRange)) return FieldValue(absent);
           return flownRange(r.settings->flight, r.solution->limitRange);
         }},
        {{"limit_note", text, "out_of_reach: why the search went no farther, in words"},
         [](const SolveRecord& r) -> FieldValue {
           if (r.solution == nullptr || r.solution->limitNote.empty()) return absent;
           return r.solution->limitNote;
         }},
    };
    t.fields.insert(t.fields.end(), lead.begin(), lead.end());
    appendPart(t, caseResultFields(), [](const SolveRecord& r) {
      // Only a missing solution is called refused. A solution without a run gives an empty reason
      // here, as the solution column already names its outcome.
      if (!ran(r.solution)) return CaseResult{nullptr, nullptr, r.solution == nullptr ? "refused" : ""};
      return r.solution->flown.result();
    });
    t.fields.push_back({{"runs", whole, "runs made by the search"}, fieldOf<&SolveRecord::runs>});
    return t;
  }();
  return table;
}

}  // namespace fragtraj

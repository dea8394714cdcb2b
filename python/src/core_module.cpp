// fragtraj._core: the model's one entry point, runCase, for Python. Argument
// checking that Python does better lives in the package's Python files; the
// runs themselves release the interpreter's lock.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "accurate_runs.h"
#include "batch_runner.h"
#include "interruptible.h"
#include "entry_conversion.h"
#include "numpy_column.h"
#include "record_columns.h"
#include "cases/case_fields.h"
#include "cases/step_fields.h"
#include "field/field_summary.h"
#include "worstcase/worstcase_fields.h"
#include "path_table.h"
#include "run_result.h"
#include "worst_case.h"

namespace py = pybind11;
using namespace fragtraj;
using namespace fragtraj::python;

namespace {

// Builds the Python module _core from the C++ model. Arguments are converted while the
// interpreter's lock is held, the runs go through runInterruptibly on a thread without it, and
// Python objects are built once the lock is back. run and table share runOne, where table adds a
// recorder that observes the steps, while batch goes through runMany to many cases at once. The
// init function also publishes names and field descriptions taken from the record tables, so the
// Python side needs no second list of them.
RunResult runOne(const py::sequence& values, bool stop, double converge,
                 StepObserver* observer = nullptr) {
  RunResult result;
  result.entries = entryValues(values);
  runInterruptibly([&](const CancelFlag& cancel) {
    // The check reads the outcome stored here, so the run comes first. Both get the same cancel
    // flag, so Ctrl-C can end either.
    result.outcome = runCase(result.entries, policyFor(stop), observer, &cancel);
    checkConvergence(result, converge, policyFor(stop), &cancel);
  });
  return result;
}

// A column of entries, one Python object each, as singles.
py::array_t<float> convertColumn(std::size_t entry, const py::sequence& values) {
  const std::size_t count = values.size();
  py::array_t<float> column = newColumn<float>(count);
  float* out = column.mutable_data();
  // The index goes along as the case number, counted from 0: a refused third value is reported as
  // "of case 2".
  for (std::size_t i = 0; i < count; ++i)
    out[i] = entryValue(values[i], entry, static_cast<long>(i));
  return column;
}

py::dict runMany(const EntryArray& entries,
                 bool stop, int threads, double converge) {
  // The array is copied into plain C++ values while the lock is held, since the batch's threads
  // must not touch Python.
  const std::vector<EntryValues> cases = casesOf(entries);
  const std::size_t count = cases.size();

  // All columns get their full length here, with the lock; the threads then write only elements of
  // their own index and need no locking among themselves.
  RecordColumns<CaseResult> columns(caseResultFields(), count);
  runInterruptibly([&](const CancelFlag& cancel) {
    runBatch(cases, policyFor(stop), threads, converge, cancel,
             [&columns](std::size_t i, const RunOutcome& outcome) {
      // The outcome lives only for this call and CaseResult merely points at it; store copies what
      // the columns keep.
      columns.store(i, CaseResult{&outcome});
    });
  });
  return columns.take();
}

py::tuple tableOf(const py::sequence& values, bool stop, long every, double converge) {
  // Refused before the recorder is made, so no run starts with a step count of 0 or less.
  if (every < 1) throw py::value_error("every must be at least 1");
  PathRecorder recorder(every);
  // The recorder observes only runCase; the check that follows is not given it, so no steps of the
  // check end up in the rows.
  RunResult result = runOne(values, stop, converge, &recorder);
  return py::make_tuple(pathColumns(recorder.rows()), std::move(result));
}

// (name, kind, meaning, True) of each member of a field's summary.
py::tuple describeMembers(const std::vector<field::SummaryMember>& members) {
  // The closing true stands where describeFields puts in_csv, so both kinds of description are
  // tuples of four.
  py::list fields;
  for (const field::SummaryMember& member : members)
    fields.append(py::make_tuple(std::string(member.info.name), std::string(kindName(member.info.kind)),
                                 std::string(member.info.meaning), true));
  return py::tuple(fields);
}

}  // namespace

PYBIND11_MODULE(_core, module) {
  module.doc() = "The compiled core of fragtraj; use the fragtraj package.";
  const py::object float32 = py::module_::import("numpy").attr("float32");
  bindRunResult(module, float32);
  bindWorstCase(module, float32);
  bindAccurateRuns(module);

  py::list names;
  for (const auto name : entryNames) names.append(std::string(name));
  module.attr("entry_names") = py::tuple(names);
  py::list results;
  for (const std::string& name : fieldNames(caseResultFields(), {}, true)) results.append(name);
  module.attr("result_names") = py::tuple(results);
  // Fields kept out of the CSV are described too, with their flag false; the columns that batch
  // returns leave them out.
  module.attr("result_fields") = describeFields(caseResultFields());
  // Every record type's fields, for the package's checks and docs.
  py::dict records;
  records["case"] = describeFields(caseRecordFields());
  records["step_row"] = describeFields(stepRowFields());
  records["maxrange"] = describeFields(maxRangeRecordFields());
  records["curve_point"] = describeFields(curvePointFields());
  records["envelope_bin"] = describeFields(envelopeBinFields());
  records["grid_row"] = describeFields(gridRowFields());
  records["solve"] = describeFields(solveRecordFields());
  records["ring_row"] = describeFields(field::criterionRingRowFields());
  records["summary_member"] = describeMembers(field::summaryMembers());
  records["summary_criterion"] = describeMembers(field::criterionMembers());
  module.attr("record_fields") = records;
  py::list statuses;
  // The list is written out by hand, so a status added to RunStatus must be added here for Python
  // to see it.
  for (const RunStatus s : {RunStatus::landed, RunStatus::ended, RunStatus::stopped})
    statuses.append(std::string(statusName(s)));
  module.attr("status_names") = py::tuple(statuses);

  // A converge of 0 does not switch the check off: it then runs with its default tolerance.
  module.def("run",
             [](const py::sequence& values, bool stop, double converge) {
               return runOne(values, stop, converge);
             },
             py::arg("values"), py::arg("stop"), py::arg("converge") = 0.0,
             "Runs the case of the fourteen entries VALUES (form order); with CONVERGE above 0, "
             "its check compares it with finer steps.");
  module.def("table", &tableOf, py::arg("values"), py::arg("stop"), py::arg("every"),
             py::arg("converge") = 0.0, "Runs the case and returns (path columns, Result).");
  module.def("entry_value",
             [](py::handle value, std::size_t entry) { return entryValue(value, entry); },
             py::arg("value"), py::arg("entry"), "The single entry ENTRY stores for VALUE.");
  module.def("convert_column", &convertColumn, py::arg("entry"), py::arg("values"),
             "The singles entry ENTRY stores for each of VALUES.");
  // The array type casts other element types to float32 and makes the data contiguous in row
  // order, which casesOf relies on when it indexes; the shape is checked there.
  module.def("batch", &runMany, py::arg("entries"), py::arg("stop"), py::arg("threads"),
             py::arg("converge") = 0.0,
             "Runs the cases of an (n, 14) float32 array; returns the result columns.");
}

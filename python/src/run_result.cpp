// Single values come back as numpy.float32, so that they print as the short
// decimals they are and compare bit for bit with a float32 column.
#include "run_result.h"

#include <pybind11/stl.h>

#include <string>

#include "record_columns.h"
#include "cases/case_fields.h"

namespace fragtraj::python {

// Exposes RunResult to Python as a class of read-only properties, one for each entry of the
// case-result field table plus the stored entries. Reading a property builds a short-lived
// CaseResult over the RunResult, which points at the accurate flight when there is one and at the
// calculator's outcome otherwise; pythonValue then converts the field.
void bindRunResult(py::module_& module, py::object float32) {
  py::class_<RunResult> result(module, "Result", R"doc(
The outcome of one run, by the calculator or the accurate flight (``flight``):
the results of the report, the run's course and the report rows. The
calculator's single-precision results are ``numpy.float32``, the accurate
flight's ``float``; every result is ``None`` when the run was stopped by a
fault answered No.
)doc");

  // Each getter keeps a reference to its field, so the table must outlive the class.
  for (const Field<CaseResult>& field : caseResultFields().fields)
    result.def_property_readonly(
        std::string(field.info.name).c_str(),
        [&field, float32](const RunResult& r) {
          return pythonValue(field.value(r.caseResult()), float32);
        },
        std::string(field.info.meaning).c_str());
  result
      .def_property_readonly(
          "entries",
          [float32](const RunResult& r) {
            py::dict entries;
            // Widening to double is exact, so numpy.float32 gets back the very single that was
            // stored.
            for (std::size_t i = 0; i < entryCount; ++i)
              entries[py::str(std::string(entryNames[i]))] =
                  float32(static_cast<double>(r.entries[i]));
            return entries;
          },
          "The fourteen entries as the run stored them (numpy.float32), by name.");
}

}  // namespace fragtraj::python

// The same entries as the calculator's runs, flown by flight::flyAccurate; the
// results go through the case record's own fields, as the commands write them.
#include "accurate_runs.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "batch_runner.h"
#include "cases/case_reader.h"
#include "cases/drag_table_file.h"
#include "entry_conversion.h"
#include "flight/mach_drag_table.h"
#include "flight/path_samples.h"
#include "interruptible.h"
#include "record_columns.h"
#include "cases/step_fields.h"
#include "run_result.h"

namespace fragtraj::python {

// Turns the Python drag argument into a table: None gives a null pointer, a string is taken as a
// file path, and anything else is a pair of point columns. Both kinds of refusal, from the table
// and from the file reader, reach Python as a ValueError starting with "drag: ".
std::shared_ptr<const flight::MachDragTable> dragTableOf(const DragColumns& drag) {
  if (!drag) return nullptr;
  try {
    // A file is read and refused as --drag reads it.
    if (const std::string* path = std::get_if<std::string>(&*drag)) return readDragTable(*path);
    const DragPoints& points = std::get<DragPoints>(*drag);
    return std::make_shared<const flight::MachDragTable>(points.first, points.second);
  } catch (const flight::MachDragError& error) {
    throw py::value_error(std::string("drag: ") + error.what());
  } catch (const CaseInputError& error) {
    throw py::value_error(std::string("drag: ") + error.what());
  }
}

// DRAG is stored as a bare pointer, so the options don't keep the table alive; each caller holds
// the shared pointer until its flight has ended.
flight::AccurateOptions optionsOf(double rtol, long maxSteps, const flight::MachDragTable* drag) {
  flight::AccurateOptions options;
  options.rtol = rtol;
  options.maxSteps = maxSteps;
  options.machDrag = drag;
  return options;
}

namespace {

// The result keeps TABLE, so that its record names the table it was flown with.
RunResult flyOne(const py::sequence& values, flight::AccurateOptions options,
                 std::shared_ptr<const flight::MachDragTable> table) {
  RunResult result;
  result.entries = entryValues(values);
  result.drag = std::move(table);
  runInterruptibly([&](const CancelFlag& cancel) {
    // OPTIONS is this function's own copy, so the address of the cancel flag, set only for this
    // flight, doesn't leak into the caller's options.
    options.cancel = &cancel;
    result.accurate = flight::flyAccurate(result.entries, options);
  });
  return result;
}

struct SampledPoint {
  long step;
  flight::PathPoint point;
  bool vertex, last;
};

// The rows of one flight: a point per accepted step, or every interval of time or distance.
class SampledPath final : public flight::PathSamples {
 public:
  using PathSamples::PathSamples;
  std::vector<SampledPoint> points;

 private:
  void sample(const flight::PathPoint& point, long step, bool vertex, bool last) override {
    // The point is copied, because the rows are written only after the flight has ended.
    points.push_back({step, point, vertex, last});
  }
};

// An unknown name raises ValueError, and as tableOf calls this first, it does so before a drag
// file is read or anything is flown.
flight::SampleBy sampleBy(const std::string& by) {
  if (by == "step") return flight::SampleBy::step;
  if (by == "time") return flight::SampleBy::time;
  if (by == "distance") return flight::SampleBy::distance;
  throw py::value_error("sample_by must be step, time or distance");
}

py::tuple tableOf(const py::sequence& values, double rtol, long maxSteps, const std::string& by, double every,
                  const DragColumns& drag) {
  SampledPath path(sampleBy(by), every);
  const auto table = dragTableOf(drag);
  // PATH and TABLE are both borrowed by the options, and both are locals here that outlive the
  // call to flyOne.
  flight::AccurateOptions options = optionsOf(rtol, maxSteps, table.get());
  options.observer = &path;
  RunResult result = flyOne(values, options, table);
  // The columns can be sized only now, since the number of sampled points isn't known until the
  // flight is over.
  RecordColumns<StepRow> columns(stepRowFields(), path.points.size(), true);
  for (std::size_t i = 0; i < path.points.size(); ++i) {
    const SampledPoint& p = path.points[i];
    // The row points into path.points, which no longer grows, so the address stays good while the
    // row is stored.
    columns.store(i, StepRow{p.step, nullptr, p.vertex, p.last, &p.point});
  }
  return py::make_tuple(columns.take(), std::move(result));
}

py::dict flyMany(const EntryArray& entries, int threads,
                 double rtol, long maxSteps, const DragColumns& drag) {
  const auto table = dragTableOf(drag);
  // The entries are unpacked into plain values before the flights start, and the columns get one
  // row per case.
  const std::vector<EntryValues> cases = casesOf(entries);
  const std::size_t count = cases.size();
  RecordColumns<CaseResult> columns(caseResultFields(), count, true);
  runInterruptibly([&](const CancelFlag& cancel) {
    flyBatch(cases, optionsOf(rtol, maxSteps, table.get()), threads, cancel,
             [&columns, &table](std::size_t i, const flight::AccurateOutcome& outcome) {
               // The case's index picks the row, not the order in which flights finish: with 3
               // cases, case 2 fills row 2 even if it ends first. The outcome and the table are
               // passed by address, not copied.
               columns.store(i, CaseResult{.accurate = &outcome, .drag = table.get()});
             });
  });
  return columns.take();
}

}  // namespace

void bindAccurateRuns(py::module_& module) {
  // The defaults are exported as module attributes only; the functions below declare none for rtol
  // and max_steps, so a caller must pass both, while drag may be left out.
  module.attr("default_rtol") = flight::defaultRtol;
  module.attr("default_max_steps") = flight::defaultMaxSteps;
  module.def("run_accurate",
             [](const py::sequence& values, double rtol, long maxSteps, const DragColumns& drag) {
               const auto table = dragTableOf(drag);
               // flyOne gets its own share of the table, so the returned result still holds it
               // once this local is gone.
               return flyOne(values, optionsOf(rtol, maxSteps, table.get()), table);
             },
             py::arg("values"), py::arg("rtol"), py::arg("max_steps"), py::arg("drag") = py::none(),
             "Flies the case of the fourteen entries VALUES (form order) accurately.");
  module.def("table_accurate", &tableOf, py::arg("values"), py::arg("rtol"), py::arg("max_steps"),
             py::arg("sample_by"), py::arg("every"), py::arg("drag") = py::none(),
             "Flies the case accurately and returns (path columns, Result).");
  module.def("batch_accurate", &flyMany, py::arg("entries"), py::arg("threads"), py::arg("rtol"),
             py::arg("max_steps"), py::arg("drag") = py::none(), "Flies the cases of an (n, 14) float32 array accurately; returns the result columns.");
}

}  // namespace fragtraj::python

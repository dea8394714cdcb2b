// Records are dicts of NumPy columns or plain values, named as the maxrange
// and solve commands name their fields; the package's Python side shapes them.
#include "worst_case.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <string>
#include <vector>

#include <tbb/parallel_for.h>

#include "accurate_runs.h"
#include "base/message_text.h"
#include "entry_conversion.h"
#include "interruptible.h"
#include "numpy_column.h"
#include "record_columns.h"
#include "worstcase/worstcase_fields.h"
#include "run_result.h"
#include "worstcase/entry_grid.h"
#include "worstcase/max_range.h"
#include "worstcase/range_solve.h"
#include "worstcase/safety_envelope.h"

namespace fragtraj::python {

namespace {

// The scan range, as the command checks it.
AngleRange checkedAngles(float from, float to) {
  const AngleRange angles{from, to};
  // An empty text means the angles can serve; any other text completes the ValueError's message.
  if (const std::string_view problem = angleRangeProblem(angles); !problem.empty())
    throw py::value_error("angles (FROM, TO) need " + std::string(problem));
  return angles;
}

// The flight a search flies: the calculator's, or the accurate flight with
// its options and drag table (kept alive for the search).
struct SearchFlight {
  bool accurate = false;
  double rtol = flight::defaultRtol;
  long maxSteps = flight::defaultMaxSteps;
  DragColumns drag;

  // Fills in the part of SETTINGS that says how to fly, for the range search and the solver alike.
  // SETTINGS gets only a bare pointer to the drag table, so the caller must hold the returned
  // owner until the search has ended. Without a table both are null.
  template <typename Settings>
  std::shared_ptr<const flight::MachDragTable> apply(Settings& settings, bool stop) const {
    settings.policy = policyFor(stop);
    settings.flight = accurate ? Flight::accurate : Flight::calculator;
    // The table is read whether or not the flight is accurate, so a bad one raises ValueError for
    // a calculator search too.
    auto table = dragTableOf(drag);
    // The options carry no table of their own here; the search gets it through settings.drag.
    settings.accurate = optionsOf(rtol, maxSteps, nullptr);
    settings.drag = table.get();
    return table;
  }
};

// The settings the single search and every grid point share.
MaxRangeSettings maxRangeSettings(float from, float to, double tolerance) {
  // The caller still has to fill in the flight through apply, and the cancel flag once the work is
  // running.
  MaxRangeSettings settings;
  settings.angles = checkedAngles(from, to);
  settings.tolerance = tolerance;
  return settings;
}

// A single as numpy.float32, as the Result gives its singles.
py::object single(const py::object& float32, float value) {
  // Every single is exact as a double, so numpy.float32 rounds nothing.
  return float32(static_cast<double>(value));
}

// A range of FLIGHT: the calculator's single as numpy.float32, the accurate flight's float.
py::object flownRange(Flight flight, const py::object& float32, double value) {
  // Both flights hand their range over as a double; the calculator's is brought back to a single
  // so that it compares bit for bit with the Result's value.
  if (flight == Flight::calculator) return single(float32, static_cast<float>(value));
  return py::float_(value);
}

// The columns of a table's fields, one element per item of ITEMS; the
// flown numbers are the accurate flight's doubles when ACCURATE.
template <typename Item>
py::dict columnsOf(const FieldTable<Item>& table, const std::vector<Item>& items, bool accurate = false) {
  // The lock is held throughout, as building the columns and taking them need it. No items give
  // columns of length 0.
  RecordColumns<Item> columns(table, items.size(), accurate);
  for (std::size_t i = 0; i < items.size(); ++i) columns.store(i, items[i]);
  return columns.take();
}

// The Result of the flight FLOWN of ENTRIES (the accurate flight's with the
// drag table DRAG it was flown by), the calculator's run held to its own
// equations.
RunResult resultOf(const EntryValues& entries, FlownCase&& flown, double converge,
                   std::shared_ptr<const flight::MachDragTable> drag) {
  RunResult run;
  run.entries = entries;
  // An accurate flight is returned at once, without the check, which compares a calculator run
  // with an accurate flight.
  if (flown.accurate) {
    run.accurate = std::move(*flown.accurate);
    // The Result shares ownership of the table, because its properties read it long after the
    // search's own pointer is gone.
    run.drag = std::move(drag);
    return run;
  }
  run.outcome = std::move(flown.run);
  // The check flies again, so it gets its own interruptible stretch: Ctrl-C works here as it does
  // during the search.
  runInterruptibly(
      [&](const CancelFlag& cancel) { checkConvergence(run, converge, FaultPolicy::continueRun, &cancel); });
  return run;
}

py::dict maxRange(const py::sequence& values, float from, float to, double tolerance, bool stop,
                  double envelopeBin, double converge, const SearchFlight& chosen,
                  const py::object& float32) {
  // Not const: the best angle found is written into these entries further down.
  EntryValues entries = entryValues(values);
  MaxRangeSettings settings = maxRangeSettings(from, to, tolerance);
  // Held to the end of the function, since the settings only point at the table.
  const auto drag = chosen.apply(settings, stop);
  std::optional<SafetyEnvelope> envelope;
  // A bin width of 0 or less means no envelope. The settings point into the optional, so it is
  // declared outside this block and must not be reset before the search ends.
  if (envelopeBin > 0) {
    envelope.emplace(envelopeBin);
    settings.envelope = &*envelope;
  }
  MaxRangeResult result;
  runInterruptibly([&](const CancelFlag& cancel) {
    // The flag belongs to runInterruptibly, so it can be set only in here, and the pointer must
    // not be used after that call returns.
    settings.cancel = &cancel;
    result = findMaxRange(entries, settings);
  });
  const bool found = result.status == MaxRangeStatus::found;
  py::dict out;
  out["status"] = statusName(result.status);
  out["best_angle"] = single(float32, result.bestAngle);
  out["max_range"] = flownRange(result.flight, float32, result.maxRange);
  out["runs"] = result.runs;
  if (found) {
    // The Result must show the case that was flown: with 30 entered and a best angle of 41, its
    // entries say 41. The check in resultOf reads the same entries, so this has to come before it.
    entries[*entryIndex("angle")] = result.bestAngle;
    // Only the best flight is moved out; the curve is still read below.
    out["result"] = resultOf(entries, std::move(result.best), converge, drag);
  } else {
    // A search that found no maximum has no best flight to show, yet its status, angle, range and
    // run count are still returned.
    out["result"] = py::none();
  }
  out["curve"] = columnsOf(curvePointFields(), result.curve);
  out["envelope"] = envelope ? py::object(columnsOf(envelopeBinFields(), envelope->bins()))
                             : py::object(py::none());
  py::list warnings;  // what the command says on standard error
  // Dropped points do not fail the search; the text is returned for the Python side to pass on.
  if (envelope && envelope->droppedPoints() > 0) warnings.append(envelope->droppedWarning());
  out["warnings"] = warnings;
  return out;
}

// Every grid point's maximum range, the points in parallel.
py::dict maxRangeGrid(const py::sequence& values, const std::vector<std::string>& axisTexts,
                      float from, float to, double tolerance, bool stop, const SearchFlight& chosen) {
  const EntryValues base = entryValues(values);
  std::string error;
  const auto parsed = parseMaxRangeGrid(axisTexts, error);
  // The parser reports a bad axis through the error text, which becomes the ValueError's message.
  if (!parsed) throw py::value_error(error);
  const std::vector<GridAxis>& axes = *parsed;
  const std::size_t count = gridPointCount(axes);
  // Both vectors have their full size before the threads start, so point i writes element i alone
  // and nothing is moved meanwhile.
  std::vector<EntryValues> points(count);
  std::vector<MaxRangeResult> results(count);
  MaxRangeSettings settings = maxRangeSettings(from, to, tolerance);
  const auto drag = chosen.apply(settings, stop);
  runInterruptibly([&](const CancelFlag& cancel) {
    settings.cancel = &cancel;
    // The points share one settings object, and with it the cancel flag and the drag table. If one
    // point throws, parallel_for drops the work not yet begun and rethrows, and runInterruptibly
    // carries the exception to the caller.
    tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) {
      points[i] = gridPoint(base, axes, i);
      MaxRangeResult found = findMaxRange(points[i], settings);
      // Only the columns' values are kept: a point's curve and best run would
      // make a large grid's memory many times its columns'.
      results[i].status = found.status;
      results[i].flight = found.flight;
      results[i].bestAngle = found.bestAngle;
      results[i].maxRange = found.maxRange;
      results[i].runs = found.runs;
    });
  });
  py::dict out;
  // The axis columns come first, in the order the axes were given. Points and results share the
  // index i, so element i of each column belongs to the same grid point.
  for (const GridAxis& axis : axes) {
    const std::size_t entry = axis.entry;
    out[py::str(std::string(entryNames[entry]))] =
        column<float>(points, [entry](const EntryValues& p) { return p[entry]; });
  }
  // The accurate flag gives the flown columns doubles; without it they are singles.
  for (const auto& [name, column] : columnsOf(gridRowFields(), results, chosen.accurate)) out[name] = column;
  return out;
}

py::list solve(const py::sequence& values, const std::string& unknown, double target,
               double tolerance, std::optional<std::pair<float, float>> bracket, bool stop,
               double converge, const SearchFlight& chosen, const py::object& float32) {
  const EntryValues entries = entryValues(values);
  const auto solveFor = parseSolveFor(unknown);
  // Refused before the drag table is read or anything is flown.
  if (!solveFor)
    throw py::value_error("for_ must be 'speed', 'angle', 'form_coefficient' or 'mass', not " +
                          quotedForMessage(unknown));
  SolveSettings settings;
  settings.unknown = *solveFor;
  settings.target = target;
  settings.tolerance = tolerance;
  settings.bracket = bracket;
  const auto drag = chosen.apply(settings, stop);
  SolveResult result;
  runInterruptibly([&](const CancelFlag& cancel) {
    settings.cancel = &cancel;
    result = solveForRange(entries, settings);
  });
  py::list solutions;
  // The place of the unknown among the fourteen entries, where each solution's value is put back.
  const std::size_t entry = *entryIndex(entryNameOf(*solveFor));
  // Taken by non-const reference because the flight is moved out of each solution. No solutions
  // give an empty list.
  for (Solution& s : result.solutions) {
    py::dict one;
    one["solution"] = std::string(statusName(s.status));
    one["value"] = single(float32, s.value);
    one["range"] = flownRange(settings.flight, float32, s.range);
    one["limit_value"] = single(float32, s.limitValue);
    one["limit_range"] = flownRange(settings.flight, float32, s.limitRange);
    one["limit_note"] = s.limitNote;
    // The count is for the whole search, so it is the same in each solution and must not be added
    // up.
    one["runs"] = result.runs;
    // Only these two statuses get a Result; for the others it is None, and the limit values and
    // note are there to read.
    if (s.status == SolveStatus::solved || s.status == SolveStatus::unresolved) {
      // A fresh copy for each solution, so that only the unknown differs from what was entered:
      // angles of 20 and 65 give two Results, each with its own angle and the other thirteen
      // entries as given.
      EntryValues at = entries;
      at[entry] = s.value;
      // The drag table's pointer is copied, not moved, as the next solution needs it too.
      one["result"] = resultOf(at, std::move(s.flown), converge, drag);
    } else {
      one["result"] = py::none();
    }
    solutions.append(one);
  }
  return solutions;
}

}  // namespace

// The functions bound here capture numpy.float32 and flightArgs by value, so they stay usable
// after this function returns.
void bindWorstCase(py::module_& module, py::object float32) {
  // Every search takes the flight as run_accurate does: accurate, rtol, max_steps, drag.
  const auto flightArgs = [](bool accurate, double rtol, long maxSteps, DragColumns drag) {
    return SearchFlight{accurate, rtol, maxSteps, std::move(drag)};
  };
  // The drag argument may be None, a path or a pair of number lists; pybind11's converters for
  // optional and variant sort them out before the lambda runs.
  module.def(
      "maxrange",
      [float32, flightArgs](const py::sequence& values, float from, float to, double tolerance, bool stop,
                            double envelopeBin, double converge, bool accurate, double rtol, long maxSteps,
                            DragColumns drag) {
        return maxRange(values, from, to, tolerance, stop, envelopeBin, converge,
                        flightArgs(accurate, rtol, maxSteps, std::move(drag)), float32);
      },
      py::arg("values"), py::arg("from_angle"), py::arg("to_angle"), py::arg("tolerance"),
      py::arg("stop"), py::arg("envelope_bin"), py::arg("converge") = 0.0, py::arg("accurate") = false,
      py::arg("rtol") = flight::defaultRtol, py::arg("max_steps") = flight::defaultMaxSteps,
      py::arg("drag") = py::none(), "The maximum-range search of one case; envelope_bin 0 for no envelope.");
  // There is no converge here, because grid points give columns and no Result whose run could be
  // checked.
  module.def(
      "maxrange_grid",
      [flightArgs](const py::sequence& values, const std::vector<std::string>& axes, float from, float to,
                   double tolerance, bool stop, bool accurate, double rtol, long maxSteps, DragColumns drag) {
        return maxRangeGrid(values, axes, from, to, tolerance, stop,
                            flightArgs(accurate, rtol, maxSteps, std::move(drag)));
      },
      py::arg("values"), py::arg("axes"), py::arg("from_angle"), py::arg("to_angle"), py::arg("tolerance"),
      py::arg("stop"), py::arg("accurate") = false, py::arg("rtol") = flight::defaultRtol,
      py::arg("max_steps") = flight::defaultMaxSteps, py::arg("drag") = py::none(),
      "The maximum-range search at every point of a grid of entries.");
  // A bracket of None reaches the solver as an empty optional; a pair is converted to singles,
  // like the entries.
  module.def(
      "solve",
      [float32, flightArgs](const py::sequence& values, const std::string& unknown, double target,
                            double tolerance, std::optional<std::pair<float, float>> bracket, bool stop,
                            double converge, bool accurate, double rtol, long maxSteps, DragColumns drag) {
        return solve(values, unknown, target, tolerance, bracket, stop, converge,
                     flightArgs(accurate, rtol, maxSteps, std::move(drag)), float32);
      },
      py::arg("values"), py::arg("unknown"), py::arg("target"), py::arg("tolerance"),
      py::arg("bracket"), py::arg("stop"), py::arg("converge") = 0.0, py::arg("accurate") = false,
      py::arg("rtol") = flight::defaultRtol, py::arg("max_steps") = flight::defaultMaxSteps,
      py::arg("drag") = py::none(), "The values of UNKNOWN whose range is TARGET.");
}

}  // namespace fragtraj::python

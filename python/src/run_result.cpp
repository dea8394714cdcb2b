// Single values come back as numpy.float32, so that they print as the short
// decimals they are and compare bit for bit with a float32 column.
#include "run_result.h"

#include <pybind11/stl.h>

#include <string>

namespace fragtraj::python {

namespace {

struct SingleResult {
  const char* name;
  float ResultValues::*member;
  const char* doc;
};

bool stopped(const RunResult& r) { return r.outcome.status == RunStatus::stopped; }

// A result property: None for a stopped run, else MEMBER wrapped by WRAP.
template <typename Member, typename Wrap>
void defineResult(py::class_<RunResult>& result, const char* name, Member ResultValues::*member,
                  Wrap wrap, const char* doc) {
  result.def_property_readonly(
      name,
      [member, wrap](const RunResult& r) -> py::object {
        if (stopped(r)) return py::none();
        return wrap(r.outcome.values.*member);
      },
      doc);
}

}  // namespace

void bindRunResult(py::module_& module, py::object float32) {
  py::class_<RunResult> result(module, "Result", R"doc(
The outcome of one run: the results of the report, the run's course and the
report rows. Single-precision results are ``numpy.float32``; every result is
``None`` when the run was stopped by a fault answered No.
)doc");

  const SingleResult singles[] = {
      {"range", &ResultValues::range,
       "Horizontal range, m: ground-fixed, range-wind drift included, carried along the "
       "final slope to height 0 and rounded to 2 decimals (report row 11)."},
      {"y_at_range", &ResultValues::yAtRange,
       "The corresponding height, m: 0 for every finite final height (row 12)."},
      {"departure_angle", &ResultValues::departureAngle,
       "Departure angle as entered, degrees, rounded to 4 decimals (row 13)."},
      {"time_of_flight", &ResultValues::timeOfFlight,
       "Time of flight, s, rounded to 2 decimals (row 14)."},
      {"terminal_speed", &ResultValues::terminalSpeed,
       "Terminal speed along the air-relative path, m/s, rounded to a whole number, "
       "halves up (row 15)."},
      {"terminal_angle", &ResultValues::terminalAngle,
       "Terminal path angle, degrees, negative while falling, 4 decimals (row 16)."},
      {"vertex_x", &ResultValues::vertexX,
       "Horizontal position of the vertex, m, range-wind drift included, 1 decimal (row 18)."},
      {"vertex_y", &ResultValues::vertexY, "Height of the vertex, m, 2 decimals (row 18)."},
      {"ballistic_coefficient", &ResultValues::ballisticCoefficient,
       "The ballistic coefficient derived from form coefficient, mass and density, as "
       "stored (row 19)."},
  };
  const auto asFloat32 = [float32](float value) { return float32(static_cast<double>(value)); };
  for (const SingleResult& single : singles)
    defineResult(result, single.name, single.member, asFloat32, single.doc);
  defineResult(result, "deflection", &ResultValues::deflection,
               [](double value) { return py::float_(value); },
               "Cross-wind deflection, m, a double rounded to 3 decimals (row 17).");
  result
      .def_property_readonly(
          "steps", [](const RunResult& r) { return r.outcome.steps; },
          "Integration steps begun.")
      .def_property_readonly(
          "status", [](const RunResult& r) { return std::string(statusName(r.outcome.status)); },
          "'landed' (the stop rule held), 'ended' (the loop ended because the stop rule "
          "could never hold) or 'stopped' (a fault answered No: no results).")
      .def_property_readonly(
          "faults",
          [](const RunResult& r) {
            py::list faults;
            for (const FaultRecord& f : r.outcome.faults)
              faults.append(faultTuple(f));
            return faults;
          },
          "Every fault met, in order, as (code, statement, step); step 0 is before the "
          "first step.")
      .def_property_readonly(
          "report",
          [](const RunResult& r) {
            py::list rows;
            if (!stopped(r))
              for (const std::string& row : r.outcome.report) rows.append(row);
            return rows;
          },
          "The nine result rows as the panel shows them, trailing blanks trimmed; empty "
          "when stopped.")
      .def_property_readonly(
          "entries",
          [float32](const RunResult& r) {
            py::dict entries;
            for (std::size_t i = 0; i < entryCount; ++i)
              entries[py::str(std::string(entryNames[i]))] =
                  float32(static_cast<double>(r.entries[i]));
            return entries;
          },
          "The fourteen entries as the run stored them (numpy.float32), by name.");
}

}  // namespace fragtraj::python

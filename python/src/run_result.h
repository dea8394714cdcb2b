// The result object of one run, as Python sees it. Python code only here.
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>

#include <memory>
#include <optional>

#include "flight/calculator_check.h"
#include "model/run_case.h"
#include "cases/case_fields.h"

namespace fragtraj::python {

namespace py = pybind11;

struct RunResult {
  EntryValues entries{};  // the singles the run stored
  RunOutcome outcome;     // the calculator's run
  std::optional<flight::AccurateOutcome> accurate;  // or the accurate flight
  std::shared_ptr<const flight::MachDragTable> drag;  // the accurate flight's table by Mach number, if any

  CaseResult caseResult() const {
    return accurate ? CaseResult{.accurate = &*accurate, .drag = drag.get()} : CaseResult{&outcome};
  }
};

// STOP is Python's on_fault="stop": a fault answered No ends the run.
inline FaultPolicy policyFor(bool stop) {
  return stop ? FaultPolicy::stopRun : FaultPolicy::continueRun;
}

// The calculator run OUTCOME of ENTRIES held to its own equations, flown
// accurately, to the tolerance CONVERGE (0: the default).
inline void checkAgainstOwnFlight(const EntryValues& entries, RunOutcome& outcome, double converge,
                                  const CancelFlag* cancel) {
  flight::CalculatorCheckOptions options;
  if (converge > 0) options.tolerance = converge;
  options.cancel = cancel;
  outcome.check = flight::checkCalculatorRun(entries, outcome, options);
}

inline void checkConvergence(RunResult& r, double converge, FaultPolicy /*policy*/,
                             const CancelFlag* cancel) {
  checkAgainstOwnFlight(r.entries, r.outcome, converge, cancel);
}

// A fault as Python lists it: (code, statement, step).
inline py::tuple faultTuple(const FaultRecord& fault) {
  return py::make_tuple(fault.code, fault.statement, fault.step);
}

// Binds fragtraj.Result; FLOAT32 is numpy.float32, the type of single values.
void bindRunResult(py::module_& module, py::object float32);

}  // namespace fragtraj::python

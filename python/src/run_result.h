// The result object of one run, as Python sees it. Python code only here.
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>

#include "model/run_case.h"

namespace fragtraj::python {

namespace py = pybind11;

struct RunResult {
  EntryValues entries{};  // the singles the run stored
  RunOutcome outcome;
};

// STOP is Python's on_fault="stop": a fault answered No ends the run.
inline FaultPolicy policyFor(bool stop) {
  return stop ? FaultPolicy::stopRun : FaultPolicy::continueRun;
}

// With a tolerance CONVERGE above 0, R's check compares its run with finer steps.
inline void checkConvergence(RunResult& r, double converge, FaultPolicy policy,
                             const CancelFlag* cancel) {
  if (converge > 0) r.outcome.check = checkRunConverged(r.entries, r.outcome, converge, policy, cancel);
}

// A fault as Python lists it: (code, statement, step).
inline py::tuple faultTuple(const FaultRecord& fault) {
  return py::make_tuple(fault.code, fault.statement, fault.step);
}

// Binds fragtraj.Result; FLOAT32 is numpy.float32, the type of single values.
void bindRunResult(py::module_& module, py::object float32);

}  // namespace fragtraj::python

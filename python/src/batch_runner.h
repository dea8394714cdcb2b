// Many cases at once on oneTBB's threads, written straight into result
// columns. Plain C++: it runs with the interpreter's lock released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/run_case.h"

namespace fragtraj::python {

// Where the results of case i go: element i of each column.
struct ResultColumns {
  float* range;
  float* yAtRange;
  float* departureAngle;
  float* timeOfFlight;
  float* terminalSpeed;
  float* terminalAngle;
  double* deflection;
  float* vertexX;
  float* vertexY;
  float* ballisticCoefficient;
  std::int64_t* steps;
  std::uint8_t* status;  // a RunStatus
  std::vector<FaultRecord>* faults;
};

// Writes OUTCOME's results as element INDEX; a stopped run has none (NaN).
void storeResults(const RunOutcome& outcome, std::size_t index, const ResultColumns& columns);

// Runs every case; THREADS 0 means as many as oneTBB offers.
void runBatch(std::span<const EntryValues> cases, FaultPolicy policy, int threads,
              const ResultColumns& columns);

}  // namespace fragtraj::python

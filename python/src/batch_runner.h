// Many cases at once on oneTBB's threads, each outcome handed on as it ends.
// Plain C++: it runs with the interpreter's lock released.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "flight/accurate_flight.h"
#include "model/run_case.h"

namespace fragtraj::python {

// Called from any thread, once per case, with its index and outcome.
using StoreOutcome = std::function<void(std::size_t, const RunOutcome&)>;

// Runs every case on THREADS threads (0: all cores), never more than the
// cores there are; with CONVERGE above 0 each is compared with finer steps;
// throws RunCancelled once CANCEL is set.
void runBatch(std::span<const EntryValues> cases, FaultPolicy policy, int threads,
              double converge, const CancelFlag& cancel, const StoreOutcome& store);

// Called from any thread, once per case, with its index and accurate flight.
using StoreFlight = std::function<void(std::size_t, const flight::AccurateOutcome&)>;

// Flies every case accurately by OPTIONS on THREADS threads, as runBatch runs them.
void flyBatch(std::span<const EntryValues> cases, flight::AccurateOptions options, int threads,
              const CancelFlag& cancel, const StoreFlight& store);

}  // namespace fragtraj::python

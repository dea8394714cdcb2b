// What batch and table do with one case, for the commands themselves and for
// the benchmarks that measure them against the bare integration.
#pragma once

#include <string>

#include "commands/record_writer.h"
#include "commands/parallel_runner.h"
#include "commands/run_checks.h"
#include "model/run_case.h"

namespace fragtraj {

// batch: runs the case and appends its record (WRITER must outlive the work).
CaseWork batchWork(const RecordWriter& writer, RunChecking checking);

// table: the case's path, every EVERY-th step, then its record; CSV or JSON
// Lines (RECORDS must outlive the work).
CaseWork tableWork(const RecordWriter& records, long every, RunChecking checking);
// The same with the accurate flight's rows sampled every SAMPLE_TIME seconds
// or SAMPLE_DISTANCE metres (0: a row per accepted step).
CaseWork tableWork(const RecordWriter& records, long every, double sampleTime,
                   double sampleDistance, RunChecking checking);
std::string tableHeader(const RecordWriter& records);

}  // namespace fragtraj

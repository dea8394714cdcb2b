// Runs cases on every core and writes their outputs in input order: read in
// order, worked in parallel, written in order, with the cases in flight
// bounded by the memory they hold, so memory stays flat in the number of
// cases, a long case never stalls the others, and the output is the same
// bytes for any thread count.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "cases/case_reader.h"
#include "commands/output_sink.h"

namespace fragtraj {

struct RunnerOptions {
  unsigned threads = 0;  // 0: all cores; never more than the cores there are
  bool quiet = false;    // no progress line
  std::string command;   // names the command in messages
  std::FILE* messages = stderr;  // where the refusal lines go
};

// Does one case: appends its output to OUT and any lines for standard error
// to MESSAGES (both empty on entry), and returns true when the case counts as
// failed (refused or stopped: exit status 1). Called on any thread, for
// several cases at once.
using CaseWork = std::function<bool(const Case& c, std::string& out, std::string& messages)>;

struct RunSummary {
  long cases = 0;
  long failed = 0;
  bool outputClosed = false;  // the reader went away: the run ended there
};

// Every case of READER through WORK, the outputs to SINK in input order. The
// refusal line of a refused case and the case's messages go to standard
// error, also in order.
// Throws what reading or writing throws (CaseInputError, OutputError); a
// reader that goes away ends the run with the cases written so far counted.
RunSummary runCasesInOrder(CaseReader& reader, OutputSink& sink, const RunnerOptions& options,
                           const CaseWork& work);

}  // namespace fragtraj

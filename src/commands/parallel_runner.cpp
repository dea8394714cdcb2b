// The cases go through the ordered pipeline, each with its outputs; the
// refusal lines and messages are written as its output is, in input order.
#include "commands/parallel_runner.h"

#include <cstdio>

#include "commands/progress_line.h"
#include "parallel/ordered_pipeline.h"
#include "parallel/thread_count.h"

namespace fragtraj {
namespace {

struct CaseInFlight {
  Case c;
  std::string out;
  std::string messages;
  bool failed = false;
};

// What a case in flight holds beyond its own size: its texts and outputs.
std::size_t heldBytes(const CaseInFlight& slot) {
  std::size_t bytes = slot.out.capacity() + slot.messages.capacity() + slot.c.refusal.capacity();
  for (const std::string& text : slot.c.texts) bytes += text.capacity();
  for (const CarriedValue& field : slot.c.carried) bytes += sizeof field + field.text.capacity();
  return bytes;
}

}  // namespace

RunSummary runCasesInOrder(CaseReader& reader, OutputSink& sink, const RunnerOptions& options,
                           const CaseWork& work) {
  RunSummary summary;
  ProgressLine progress(!options.quiet && standardErrorIsTerminal(), options.command);
  OrderedStages<CaseInFlight> stages;
  stages.read = [&]() -> std::optional<CaseInFlight> {
    std::optional<Case> c = reader.next();
    if (!c) return std::nullopt;
    return CaseInFlight{std::move(*c), {}, {}, false};
  };
  stages.work = [&](CaseInFlight& slot) { slot.failed = work(slot.c, slot.out, slot.messages); };
  stages.finish = [&](CaseInFlight& slot) {
    if (slot.c.refused() || !slot.messages.empty()) progress.clear();
    if (slot.c.refused())
      std::fprintf(options.messages, "fragtraj %s: %s\n", options.command.c_str(),
                   slot.c.refusal.c_str());
    std::fputs(slot.messages.c_str(), options.messages);
    // Counted before it is written: a refusal keeps its status when the reader has gone.
    ++summary.cases;
    if (slot.failed) ++summary.failed;
    sink.write(slot.out);
    progress.update(summary.cases, reader.bytesRead(), reader.totalBytes());
  };
  stages.bytes = heldBytes;
  try {
    runInOrder(stages, threadsFor(options.threads));
    sink.flush();
  } catch (const OutputClosed&) {
    summary.outputClosed = true;
  }
  progress.clear();
  return summary;
}

}  // namespace fragtraj

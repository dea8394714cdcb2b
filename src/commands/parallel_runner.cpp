// The pipeline's cases live in a ring as long as the number of tokens: the
// output stage finishes them in order, so when case k is read, case k - tokens
// has been written and its slot is free. No allocation per case.
#include "commands/parallel_runner.h"

#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "commands/progress_line.h"

namespace fragtraj {
namespace {

struct Slot {
  Case c;
  std::string out;
  std::string messages;
  bool failed = false;
};

constexpr unsigned tokensPerThread = 4;

}  // namespace

RunSummary runCasesInOrder(CaseReader& reader, OutputSink& sink, const RunnerOptions& options,
                           const CaseWork& work) {
  // More threads than this only cost memory: the work is all arithmetic.
  constexpr unsigned mostThreads = 1024;
  const unsigned threads = std::min(
      options.threads > 0 ? options.threads : static_cast<unsigned>(tbb::info::default_concurrency()),
      mostThreads);
  const std::size_t tokens = static_cast<std::size_t>(threads) * tokensPerThread;
  std::vector<Slot> ring(tokens);
  std::size_t nextSlot = 0;
  RunSummary summary;
  ProgressLine progress(!options.quiet && standardErrorIsTerminal(), options.command);

  const auto read = [&](tbb::flow_control& control) -> Slot* {
    std::optional<Case> c = reader.next();
    if (!c) {
      control.stop();
      return nullptr;
    }
    Slot* slot = &ring[nextSlot];
    nextSlot = (nextSlot + 1) % tokens;
    slot->c = std::move(*c);
    slot->out.clear();
    slot->messages.clear();
    return slot;
  };
  const auto run = [&](Slot* slot) -> Slot* {
    slot->failed = work(slot->c, slot->out, slot->messages);
    return slot;
  };
  const auto write = [&](Slot* slot) {
    if (slot->c.refused() || !slot->messages.empty()) progress.clear();
    if (slot->c.refused())
      std::fprintf(options.messages, "fragtraj %s: %s\n", options.command.c_str(),
                   slot->c.refusal.c_str());
    std::fputs(slot->messages.c_str(), options.messages);
    sink.write(slot->out);
    ++summary.cases;
    if (slot->failed) ++summary.failed;
    progress.update(summary.cases, reader.bytesRead(), reader.totalBytes());
  };

  tbb::task_arena arena(static_cast<int>(threads));
  arena.execute([&] {
    tbb::parallel_pipeline(
        tokens, tbb::make_filter<void, Slot*>(tbb::filter_mode::serial_in_order, read) &
                    tbb::make_filter<Slot*, Slot*>(tbb::filter_mode::parallel, run) &
                    tbb::make_filter<Slot*, void>(tbb::filter_mode::serial_in_order, write));
  });
  progress.clear();
  sink.flush();
  return summary;
}

}  // namespace fragtraj

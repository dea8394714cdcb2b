// The runner: outputs in input order whatever the threads and however long
// each case takes; refused cases counted; a bounded number in flight.
#include "commands/parallel_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fragtraj {
namespace {

// COUNT cases numbered 1..; every seventh refused. Counts how far reading
// has run ahead of the cases written.
class CountingReader final : public CaseReader {
 public:
  explicit CountingReader(long count) : count_(count) {}
  std::optional<Case> next() override {
    if (next_ > count_) return std::nullopt;
    Case c;
    c.number = next_++;
    if (c.number % 7 == 0) c.refusal = "case " + std::to_string(c.number) + " refused";
    return c;
  }

 private:
  long count_;
  long next_ = 1;
};

// Standard output of the runner goes to a temporary file.
class TemporaryOutput {
 public:
  TemporaryOutput() : file_(std::tmpfile()) {}
  ~TemporaryOutput() { std::fclose(file_); }
  int fd() const { return fileno(file_); }
  std::string text() const {
    std::string out;
    std::rewind(file_);
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, got);
    return out;
  }

 private:
  std::FILE* file_;
};

struct RunResult {
  std::string output;
  std::string messages;
  RunSummary summary;
  long mostInFlight = 0;
};

RunResult runWith(unsigned threads, long cases) {
  CountingReader reader(cases);
  TemporaryOutput output;
  OutputSink sink(output.fd());
  std::atomic<long> inFlight{0}, mostInFlight{0};
  const CaseWork work = [&](const Case& c, std::string& out, std::string& messages) {
    const long now = ++inFlight;
    long most = mostInFlight.load();
    while (now > most && !mostInFlight.compare_exchange_weak(most, now)) {
    }
    // Work that differs from case to case, so later cases often finish first.
    volatile double sink = 0;
    for (long i = 0; i < (c.number % 5) * 20000; ++i) sink = sink + static_cast<double>(i);
    out = std::to_string(c.number) + (c.refused() ? " refused\n" : "\n");
    if (c.number % 11 == 0) messages = "note on case " + std::to_string(c.number) + "\n";
    --inFlight;
    return c.refused();
  };
  RunResult run;
  TemporaryOutput messages;
  std::FILE* messageFile = fdopen(dup(messages.fd()), "w+");
  run.summary = runCasesInOrder(reader, sink, RunnerOptions{threads, true, "test", messageFile}, work);
  std::fclose(messageFile);
  run.output = output.text();
  run.messages = messages.text();
  run.mostInFlight = mostInFlight.load();
  return run;
}

TEST(ParallelRunner, OutputsInInputOrderForAnyThreadCount) {
  std::string expected, errors;  // errors: the refusal lines and the messages, in order
  for (long n = 1; n <= 500; ++n) {
    expected += std::to_string(n) + (n % 7 == 0 ? " refused\n" : "\n");
    if (n % 7 == 0) errors += "fragtraj test: case " + std::to_string(n) + " refused\n";
    if (n % 11 == 0) errors += "note on case " + std::to_string(n) + "\n";
  }
  for (const unsigned threads : {1u, 2u, 8u}) {
    const RunResult run = runWith(threads, 500);
    EXPECT_EQ(run.output, expected) << threads << " threads";
    EXPECT_EQ(run.messages, errors) << threads << " threads";
    EXPECT_EQ(run.summary.cases, 500) << threads << " threads";
    EXPECT_EQ(run.summary.failed, 71) << threads << " threads";
    EXPECT_LE(run.mostInFlight, static_cast<long>(threads)) << threads << " threads";
  }
}

TEST(ParallelRunner, NoCasesWritesNothing) {
  const RunResult run = runWith(4, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.summary.cases, 0);
}

TEST(OutputSinkTest, FullDiskIsAnErrorToReport) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  OutputSink sink(fileno(full));
  sink.write("record\n");
  EXPECT_THROW(sink.flush(), OutputError);
  std::fclose(full);
}

}  // namespace
}  // namespace fragtraj

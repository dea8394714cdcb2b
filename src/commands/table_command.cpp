// fragtraj table: the path of every case, one row per integration step as the
// run computed it (the calculator's: no interpolation; the accurate flight's
// accepted steps, or samples of its dense output at a fixed time or distance),
// then the case's record as batch writes it.
#include <memory>

#include "commands/record_writer.h"
#include "commands/case_command.h"
#include "commands/case_work.h"
#include "flight/path_samples.h"
#include "cases/step_fields.h"

namespace fragtraj {
namespace {

// Writes each case's path as step rows followed by one result row, both kinds under one set of
// columns. tableWork builds the function that handles a case: a refused one gets a result row
// alone, an accurate flight reports its points to FlightRows, and a calculator run reports its
// steps to PathRows. Both row classes append through TableWriter to the case's output while the
// path is being computed, which puts the step rows ahead of the result. The outcome is completed
// with its warnings before the result row is formed from it.
struct TableOptions {
  CaseOptions cases;
  std::string format = "csv";
  long every = 1;
  double sampleTime = 0;      // --sample-time S; 0: not asked
  double sampleDistance = 0;  // --sample-distance M
};

// What the accurate flight's rows are: its steps, or samples by time or distance.
struct Sampling {
  flight::SampleBy by = flight::SampleBy::step;
  double every = 0;
};

class TableWriter {
 public:
  explicit TableWriter(const RecordWriter& records) : records_(records) {}

  // The step rows' columns and the result rows' side by side.
  std::string header() const {
    // Only CSV gets a header; for another format the text is empty.
    if (records_.format() != RecordFormat::csv) return {};
    std::vector<std::string> names = fieldNames(tableRowStartFields(), records_.carried());
    // Step columns stand before result columns, and appendStep and appendResult put or skip the
    // two lists in this same order. Changing the order in one place alone would set CSV values
    // under the wrong names.
    for (const auto& table : {fieldNames(stepRowFields()), fieldNames(caseRecordFields(), {}, true)})
      names.insert(names.end(), table.begin(), table.end());
    std::string out;
    RecordLine line(RecordFormat::csv, out);
    for (const std::string& name : names) line.putName(name);
    line.end();
    return out;
  }

  // What every step row of case C begins with, up to its step fields.
  std::string stepStart(const Case& c) const {
    std::string start;
    RecordLine line(records_.format(), start);
    // The line is left without its end, so that appendStep can take it up again. The case number
    // and carried texts are thus formatted once for the whole path, not once per row.
    putStart(line, c, "step");
    return start;
  }

  // One row for the state after step STEP; START from stepStart.
  void appendStep(std::string& out, const std::string& start, const StepRow& row) const {
    RecordLine line(records_.format(), out, start);
    line.putAll(stepRowFields(), row);
    // A step has no result values, but in CSV their columns must still be passed over to keep the
    // row as wide as the header.
    line.skip(caseRecordFields());
    line.end();
  }

  // The case's record; RESULT holds no run for a refused case.
  void appendResult(std::string& out, const Case& c, const CaseResult& result) const {
    RecordLine line(records_.format(), out);
    putStart(line, c, "result");
    line.skip(stepRowFields());
    line.putAll(caseRecordFields(), CaseRecord{&c.texts, result});
    line.end();
  }

 private:
  void putStart(RecordLine& line, const Case& c, std::string_view kind) const {
    // The carried columns are put by a callback because they belong in the midst of the start
    // fields: the help gives the order as case, carried columns, record.
    line.putAll(tableRowStartFields(), TableRowStart{c.number, kind},
                [&](RecordLine& l) { records_.putCarried(l, c); });
  }

  // Not owned: the RecordWriter must outlive this writer and whatever function tableWork made with
  // it.
  const RecordWriter& records_;
};

// The kept steps of one case, each written as a row.
class PathRows final : public KeptSteps {
 public:
  PathRows(const TableWriter& table, const Case& c, long every, std::string& out)
      : KeptSteps(every), table_(table), start_(table.stepStart(c)), out_(out) {}

 private:
  void keep(const RunData& data, long step, bool vertex, bool last) override {
    // The row points at the run's data instead of copying it, which is enough because it is
    // written out before this call returns.
    table_.appendStep(out_, start_, StepRow{step, &data, vertex, last});
  }

  const TableWriter& table_;
  std::string start_;
  std::string& out_;
};

// The accurate flight's rows of one case.
class FlightRows final : public flight::PathSamples {
 public:
  FlightRows(const TableWriter& table, const Case& c, const Sampling& sampling, std::string& out)
      : PathSamples(sampling.by, sampling.every), table_(table), start_(table.stepStart(c)), out_(out) {}

 private:
  void sample(const flight::PathPoint& point, long step, bool vertex, bool last) override {
    // Here the run data is null and the point is set; PathRows does the reverse and leaves the
    // point at its default. The step fields have to cope with either form.
    table_.appendStep(out_, start_, StepRow{step, nullptr, vertex, last, &point});
  }

  const TableWriter& table_;
  std::string start_;
  std::string& out_;
};

bool flyCase(const TableWriter& table, const Case& c, const Sampling& sampling,
             const RunChecking& checking, std::string& out, std::string& messages) {
  FlightRows rows(table, c, sampling, out);
  // The observer is a local of this call, so it goes into a copy of the options. The shared ones
  // serve other cases and must not keep a pointer to it.
  flight::AccurateOptions options = checking.accurate;
  options.observer = &rows;
  flight::AccurateOutcome outcome = flight::flyAccurate(c.values, options);
  completeFlight(outcome, c, checking, messages);
  table.appendResult(out, c, CaseResult{.accurate = &outcome, .drag = checking.drag.get()});
  return false;
}

}  // namespace

CaseWork tableWork(const RecordWriter& records, long every, RunChecking checking) {
  // The zeros mean that no sampling was asked for, so an accurate flight gives a row per step.
  return tableWork(records, every, 0, 0, std::move(checking));
}

CaseWork tableWork(const RecordWriter& records, long every, double sampleTime,
                   double sampleDistance, RunChecking checking) {
  // Held by shared pointer so that copies of the returned function use one writer and keep it
  // alive. The writer still refers to RECORDS, which the caller has to keep until the work is
  // done.
  auto table = std::make_shared<const TableWriter>(records);
  Sampling sampling;
  // Zero leaves the default, a row per step. If both were above zero the distance would win, being
  // assigned last; the command line does not let the two be given together.
  if (sampleTime > 0) sampling = {flight::SampleBy::time, sampleTime};
  if (sampleDistance > 0) sampling = {flight::SampleBy::distance, sampleDistance};
  return [table, every, sampling, checking](const Case& c, std::string& out, std::string& messages) {
    if (c.refused()) {
      table->appendResult(out, c, CaseResult{});
      return true;
    }
    if (flightOf(c, checking) == Flight::accurate) return flyCase(*table, c, sampling, checking, out, messages);
    PathRows rows(*table, c, every, out);
    RunOutcome outcome = runCase(c.values, checking.policy, &rows);
    // Must come before appendResult, so that a row still to be written at the end of the path
    // stands ahead of the result.
    rows.finish();
    // Adds the warnings and the check to the outcome, so it has to precede the result row that
    // reads them.
    completeRun(outcome, c.values, c, checking, messages);
    table->appendResult(out, c, CaseResult{&outcome});
    // A stopped run is reported as true, though its step rows and record are written all the same.
    return outcome.status == RunStatus::stopped;
  };
}

std::string tableHeader(const RecordWriter& records) {
  return TableWriter(records).header();
}

namespace {

int runTable(const TableOptions& options) {
  const bool sampled = options.sampleTime > 0 || options.sampleDistance > 0;
  // Looks at the command's own flight and not at the cases: a flight column that says accurate is
  // not enough to allow sampling. The message names the one sampling option that was given.
  if (sampled && chosenFlight(options.cases.flight) != Flight::accurate)
    throw CommandError(std::string(options.sampleTime > 0 ? "--sample-time" : "--sample-distance") +
                       ": samples the accurate flight's path: give --flight accurate");
  CaseCommandRun command("table", options.cases,
                     outputNamesOf(tableRowStartFields(), stepRowFields(), caseRecordFields()));
  const RecordWriter records(recordFormat(options.format), command.carriedNames());
  return command.run(tableHeader(records), tableWork(records, options.every, options.sampleTime,
                                                     options.sampleDistance, command.checking()));
}

}  // namespace

void registerTableCommand(CommandSet& commands) {
  // Lives on in the callback, since parsing writes into these members after this function has
  // returned.
  auto options = std::make_shared<TableOptions>();
  CLI::App* table = addCaseCommand(
      commands, "table", "Write the path of every case, one row per integration step, then its record",
      options->cases, [options] { return runTable(*options); });
  addCsvOrJsonlOption(*table, options->format);
  CLI::Option* every = table->add_option("--every", options->every,
                    "The calculator: keep every N-th step (and always the first, the vertex and the last)")
      ->check(atLeastOne);
  CLI::Option* byTime = table->add_option("--sample-time", options->sampleTime,
                    "The accurate flight: instead of a row per accepted step, a row every S seconds "
                    "from launch, from its dense output (and the vertex and the landing)")
      ->type_name("S")
      ->check(aboveZero)
      ->excludes(every);
  // Sampling holds one kind and one interval, so the two sampling options exclude each other. Both
  // exclude --every, which thins the calculator's steps and has no effect on accurate rows.
  table->add_option("--sample-distance", options->sampleDistance,
                    "The accurate flight: a row where the path first reaches every M metres along "
                    "the line of fire over the ground from the launch point (and the vertex and the landing)")
      ->type_name("M")
      ->check(aboveZero)
      ->excludes(every)
      ->excludes(byTime);
  table->footer(caseHelpFooter() +
      "Rows: case, the carried-through columns, record (step or result), then for a step:\n" +
      wrappedNames(fieldNames(stepRowFields()), 0) + ";\n"
      "for a result: the fourteen entries and the result fields as fragtraj batch writes them.\n"
      "Example: fragtraj table --every 10 --case \"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1\"");
}

}  // namespace fragtraj

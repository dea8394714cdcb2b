// fragtraj table: the path of every case, one row per integration step as the
// run computed it (no interpolation), then the case's record as batch writes it.
#include <unistd.h>

#include <memory>

#include "cases/record_writer.h"
#include "commands/case_options.h"
#include "commands/case_work.h"
#include "commands/command_set.h"
#include "model/equations_of_motion.h"

namespace fragtraj {
namespace {

struct TableOptions {
  CaseOptions cases;
  std::string format = "csv";
  long every = 1;
};

constexpr std::array<std::string_view, 11> stepFieldNames{
    "step_number", "x",        "y",        "t",          "u",    "p",
    "path_speed",  "path_angle", "ground_x", "cross_deflection", "mark"};

class TableWriter {
 public:
  TableWriter(RecordFormat format, const RecordWriter& records)
      : format_(format), records_(records) {}

  std::string header() const {
    if (format_ != RecordFormat::csv) return {};
    std::string out = "case,";
    records_.appendCarriedHeaderCsv(out);
    out += "record,";
    for (const std::string_view name : stepFieldNames) {
      out += name;
      out += ',';
    }
    RecordWriter::appendEntryHeaderCsv(out);
    RecordWriter::appendResultHeaderCsv(out);
    out += '\n';
    return out;
  }

  // What every step row of case C begins with, up to its step number.
  std::string stepPrefix(const Case& c) const {
    std::string prefix;
    if (format_ == RecordFormat::csv) {
      appendCaseStart(prefix, c);
      prefix += "step,";
    } else {
      prefix = "{\"case\":" + std::to_string(c.number) + ',';
      records_.appendCarriedJson(prefix, c);
      prefix += "\"record\":\"step\",\"step_number\":";
    }
    return prefix;
  }

  // One row for the state after step STEP; PREFIX from stepPrefix.
  void appendStep(std::string& out, const std::string& prefix, const RunData& data, long step,
                  bool vertex, bool last) const {
    const float speed = speedAlongPath(data.u, data.p);
    const char* mark = vertex && last ? "vertex last" : vertex ? "vertex" : last ? "last" : "";
    const bool csv = format_ == RecordFormat::csv;
    out += prefix;
    appendNumber(out, step);
    std::size_t field = 1;  // the step number is in the prefix's last member
    const auto appendField = [&](auto value) {
      if (csv) {
        out += ',';
        appendNumber(out, value);
      } else {
        out += ",\"";
        out += stepFieldNames[field];
        out += "\":";
        appendJsonNumber(out, value);
      }
      ++field;
    };
    for (const float value : {data.x, data.y, data.t, data.u, data.p, speed}) appendField(value);
    appendField(pathAngleDegrees(data));
    appendField(groundPosition(data));
    appendField(crossWindDeflection(data));
    if (csv) {
      out += ',';
      out += mark;
      out.append(entryCount + fieldNames(caseResultFields(), {}, true).size(), ',');  // no entries, no results
      out += '\n';
      return;
    }
    out += ",\"mark\":";
    if (*mark != '\0') {
      out += '"';
      out += mark;
      out += '"';
    } else {
      out += "null";
    }
    out += "}\n";
  }

  // The case's record; OUTCOME null for a refused case.
  void appendResult(std::string& out, const Case& c, const RunOutcome* outcome) const {
    if (format_ == RecordFormat::csv) {
      appendCaseStart(out, c);
      out += "result,";
      out.append(stepFieldNames.size(), ',');  // no step fields
      RecordWriter::appendEntriesCsv(out, c);
      RecordWriter::appendResultsCsv(out, outcome);
      out += '\n';
      return;
    }
    out += "{\"case\":";
    out += std::to_string(c.number);
    out += ',';
    records_.appendCarriedJson(out, c);
    out += "\"record\":\"result\",";
    RecordWriter::appendEntriesJson(out, c);
    RecordWriter::appendResultsJson(out, outcome);
    out += ',';
    RecordWriter::appendReportJson(out, outcome);
    out += "}\n";
  }

 private:
  void appendCaseStart(std::string& out, const Case& c) const {
    out += std::to_string(c.number);
    out += ',';
    records_.appendCarriedCsv(out, c);
  }

  RecordFormat format_;
  const RecordWriter& records_;
};

// The kept steps of one case, each written as a row.
class PathRows final : public KeptSteps {
 public:
  PathRows(const TableWriter& table, const Case& c, long every, std::string& out)
      : KeptSteps(every), table_(table), prefix_(table.stepPrefix(c)), out_(out) {}

 private:
  void keep(const RunData& data, long step, bool vertex, bool last) override {
    table_.appendStep(out_, prefix_, data, step, vertex, last);
  }

  const TableWriter& table_;
  std::string prefix_;
  std::string& out_;
};

}  // namespace

CaseWork tableWork(RecordFormat format, const RecordWriter& records, long every,
                   FaultPolicy policy) {
  auto table = std::make_shared<const TableWriter>(format, records);
  return [table, every, policy](const Case& c, std::string& out, std::string&) {
    if (c.refused()) {
      table->appendResult(out, c, nullptr);
      return true;
    }
    PathRows rows(*table, c, every, out);
    const RunOutcome outcome = runCase(c.values, policy, &rows);
    rows.finish();
    table->appendResult(out, c, &outcome);
    return outcome.status == RunStatus::stopped;
  };
}

std::string tableHeader(RecordFormat format, const RecordWriter& records) {
  return TableWriter(format, records).header();
}

namespace {

int runTable(const TableOptions& options) {
  const std::unique_ptr<CaseReader> reader = openCases(options.cases);
  const RecordFormat format = recordFormat(options.format);
  const RecordWriter records(format, reader->carriedNames());
  OutputSink sink(STDOUT_FILENO);
  sink.write(tableHeader(format, records));
  const RunSummary summary =
      runCasesInOrder(*reader, sink, runnerOptions(options.cases, "table"),
                      tableWork(format, records, options.every, faultPolicy(options.cases)));
  return summary.failed > 0 ? exitSomeRefused : exitDone;
}

}  // namespace

void registerTableCommand(CommandSet& commands) {
  auto options = std::make_shared<TableOptions>();
  CLI::App* table = commands.add(
      "table", "Write the path of every case, one row per integration step, then its record",
      [options] { return runTable(*options); });
  addCaseOptions(*table, options->cases);
  addCsvOrJsonlOption(*table, options->format);
  table->add_option("--every", options->every,
                    "Keep every N-th step (and always the first, the vertex and the last)")
      ->check(atLeastOne);
  table->footer(caseHelpFooter() +
      "Rows: case, the carried-through columns, record (step or result), then for a step:\n"
      "step_number, x, y, t, u, p, path_speed (along the air-relative path), path_angle\n"
      "(degrees), ground_x (range-wind drift included), cross_deflection (to the mm) and\n"
      "mark (vertex: the step recorded the vertex; last: the last step); a result row\n"
      "holds the entries and results as fragtraj batch writes them.\n"
      "Example: fragtraj table --every 10 --case \"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1\"");
}

}  // namespace fragtraj

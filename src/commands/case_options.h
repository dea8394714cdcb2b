// The options every command that runs cases shares: where the cases come
// from, how faults are answered, threads and progress.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cases/case_reader.h"
#include "commands/flight_options.h"
#include "commands/record_writer.h"
#include "commands/option_checks.h"
#include "commands/parallel_runner.h"
#include "records/run_files.h"
#include "model/run_case.h"

namespace fragtraj {

struct CaseOptions {
  std::string path;                  // a file, or - for standard input
  std::string input = "auto";        // auto | csv | jsonl
  std::vector<std::string> cases;    // --case
  std::vector<std::string> sets;     // --set NAME=TEXT
  std::string onFault = "continue";  // continue | stop
  unsigned threads = 0;              // 0: all cores
  bool quiet = false;
  std::string output;                // -o: the records' file; empty for standard output
  FlightOptions flight;              // --flight, --rtol, --max-steps, --converge, where a command has them
};

// Adds the file argument, --input, --case, --set, --on-fault, --threads,
// --quiet and -o.
void addCaseOptions(CLI::App& command, CaseOptions& options);

// The case file and -o as the run's files, with OUTPUTS (its side files):
// throws UsageError when an output names the input or another output.
void refuseSharedFiles(const CaseOptions& options, std::vector<RunFile> outputs = {});

// Adds --format for a command that writes csv (the default) or jsonl.
void addCsvOrJsonlOption(CLI::App& command, std::string& format);
// The record format a --format text names (csv for anything else).
RecordFormat recordFormat(const std::string& name);

// Opens the cases; with neither a file nor --case, standard input when it is
// not a terminal. OUTPUT_NAMES: the command's own fields, which no carried
// field may be named. Throws CaseInputError.
std::unique_ptr<CaseReader> openCases(const CaseOptions& options, std::vector<std::string> outputNames);

// The names of every field of TABLES (JSON-only ones too), for openCases.
template <typename... Sources>
std::vector<std::string> outputNamesOf(const FieldTable<Sources>&... tables) {
  std::vector<std::string> names;
  const auto add = [&names](std::vector<std::string> more) { names.insert(names.end(), more.begin(), more.end()); };
  (add(fieldNames(tables)), ...);
  return names;
}

// The lines every case command's help ends with: the entry names and the inputs.
std::string caseHelpFooter();

FaultPolicy faultPolicy(const CaseOptions& options);
RunnerOptions runnerOptions(const CaseOptions& options, const std::string& command);

}  // namespace fragtraj

// The shared case options and their meaning.
#include "commands/case_options.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>

namespace fragtraj {

const CLI::Validator atLeastOne(
    [](std::string& text) {
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
          text.find_first_not_of('0') == std::string::npos || text.size() > 9)
        return std::string("expected a whole number from 1 to 999999999, not ") + text;
      return std::string();
    },
    "N>=1");

const CLI::Validator aboveZero(
    [](std::string& text) {
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0)
        return std::string("expected a number above 0, not ") + text;
      return std::string();
    },
    "X>0");

void addCaseOptions(CLI::App& command, CaseOptions& options) {
  command.add_option("file", options.path,
                     "Case file: CSV with a header row, or JSON Lines; - for standard input");
  command.add_option("--input", options.input, "Format of the case file (default: by its first byte)")
      ->check(CLI::IsMember({"auto", "csv", "jsonl"}));
  command.add_option("--case", options.cases,
                     "One case: the fourteen entries in the form's order, apart by blanks")
      ->type_name("\"TEXT x14\"")
      ->allow_extra_args(false);  // one value each time, so a file after it stays the file
  command.add_option("--set", options.sets, "Replace entry NAME with TEXT in every case")
      ->type_name("NAME=TEXT")
      ->allow_extra_args(false);
  command.add_option("--on-fault", options.onFault,
                     "Answer every fault box Yes (continue) or No (stop)")
      ->check(CLI::IsMember({"continue", "stop"}));
  command.add_option("--threads", options.threads, "Threads (default: all cores)")
      ->check(atLeastOne);
  command.add_flag("--quiet", options.quiet, "No progress line on standard error");
}

void addCsvOrJsonlOption(CLI::App& command, std::string& format) {
  command.add_option("--format", format, "csv (default) or jsonl")
      ->check(CLI::IsMember({"csv", "jsonl"}));
}

RecordFormat recordFormat(const std::string& name) {
  if (name == "jsonl") return RecordFormat::jsonl;
  if (name == "text") return RecordFormat::text;
  return RecordFormat::csv;
}

std::unique_ptr<CaseReader> openCases(const CaseOptions& options) {
  CaseSource source;
  source.path = options.path;
  if (source.path.empty() && options.cases.empty() && isatty(STDIN_FILENO) != 1) source.path = "-";
  source.format = options.input == "csv"     ? InputFormat::csv
                  : options.input == "jsonl" ? InputFormat::jsonl
                                             : InputFormat::automatic;
  source.cases = options.cases;
  source.sets = options.sets;
  return openCases(source);
}

std::string caseHelpFooter() {
  std::string text = "Entries, in the form's order (units as its prompts):\n";
  std::string line = " ";
  for (const std::string_view name : entryNames) {
    if (line.size() + name.size() + 1 > 78) {
      text += line + '\n';
      line = " ";
    }
    line += ' ';
    line += name;
  }
  return text + line +
         "\nA cell is the text a user would type; one the form would refuse as a whole\n"
         "refuses its case (one line on standard error; exit status 1).\n";
}

FaultPolicy faultPolicy(const CaseOptions& options) {
  return options.onFault == "stop" ? FaultPolicy::stopRun : FaultPolicy::continueRun;
}

RunnerOptions runnerOptions(const CaseOptions& options, const std::string& command) {
  return RunnerOptions{options.threads, options.quiet, command, stderr};
}

}  // namespace fragtraj

// The shared case options and their meaning.
#include "commands/case_options.h"

#include <unistd.h>


namespace fragtraj {

namespace {

// Fourteen texts; each is checked as a cell, so a refused one refuses only its case.
const CLI::Validator caseText = expecting([](const std::string& text) -> std::optional<std::string> {
  // Only the number of texts is judged: thirteen or fifteen make a usage error, while fourteen
  // with a bad one pass.
  if (splitCaseTexts(text).size() != entryCount)
    return "fourteen texts apart by blanks (the entries in the form's order)";
  return std::nullopt;
});

}  // namespace

// CLI11 keeps references to the fields and writes to them when it parses, so OPTIONS must stay
// alive and at the same address until parsing is over.
void addCaseOptions(CLI::App& command, CaseOptions& options) {
  command.add_option("file", options.path,
                     "Case file: CSV with a header row, or JSON Lines; - for standard input");
  command.add_option("--input", options.input, "Format of the case file (default: by its first byte)")
      ->check(oneOf({"auto", "csv", "jsonl"}));
  command.add_option("--case", options.cases,
                     "One case: the fourteen entries in the form's order, apart by blanks")
      ->type_name("\"TEXT x14\"")
      ->allow_extra_args(false)  // one value each time, so a file after it stays the file
      ->check(caseText);
  command.add_option("--set", options.sets, "Replace entry NAME with TEXT in every case")
      ->type_name("NAME=TEXT")
      ->allow_extra_args(false)
      ->check(entrySetting);
  command.add_option("--on-fault", options.onFault,
                     "Answer every fault box Yes (continue) or No (stop)")
      ->check(oneOf({"continue", "stop"}));
  command.add_option("--threads", options.threads, "Threads (default: all cores)")
      ->check(atLeastOne);
  command.add_flag("--quiet", options.quiet, "No progress line on standard error");
  command.add_option("-o,--output", options.output,
                     "Write the records to FILE, whole when the run ends (default: standard output)")
      ->type_name("FILE")
      ->check(outputFileName);
}

void refuseSharedFiles(const CaseOptions& options, std::vector<RunFile> outputs) {
  // An empty name or - means standard output, which is no file to compare. A real output file goes
  // ahead of the side files in the list.
  if (!options.output.empty() && options.output != "-")
    outputs.insert(outputs.begin(), {"--output", "--output's file", options.output});
  std::vector<RunFile> inputs;
  if (!options.path.empty() && options.path != "-") inputs.push_back({"", "the case file", options.path});
  refuseSharedFiles(inputs, outputs);
}

void addCsvOrJsonlOption(CLI::App& command, std::string& format) {
  command.add_option("--format", format, "csv (default) or jsonl")
      ->check(oneOf({"csv", "jsonl"}));
}

RecordFormat recordFormat(const std::string& name) {
  if (name == "jsonl") return RecordFormat::jsonl;
  if (name == "text") return RecordFormat::text;
  return RecordFormat::csv;
}

std::unique_ptr<CaseReader> openCases(const CaseOptions& options, std::vector<std::string> outputNames) {
  CaseSource source;
  source.outputNames = std::move(outputNames);
  source.path = options.path;
  // With neither a file nor --case, piped or redirected input is read as if - had been given. At a
  // terminal the path stays empty, so the program does not sit waiting for typed cases. With
  // --case the path stays empty too, and standard input is left alone.
  if (source.path.empty() && options.cases.empty() && isatty(STDIN_FILENO) != 1) source.path = "-";
  // The check on --input admits auto, csv and jsonl, so the last branch stands for auto.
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
    // The 1 is the blank put before each name. A line of 70 characters takes a name of 7 (70 + 7 +
    // 1 = 78), but a name of 8 would make 79 and starts a new line.
    if (line.size() + name.size() + 1 > 78) {
      text += line + '\n';
      line = " ";
    }
    line += ' ';
    line += name;
  }
  // The loop adds a line to the text only when the next name does not fit, so the last line is
  // still pending here.
  return text + line +
         "\nA cell is the text a user would type; one the form would refuse as a whole\n"
         "refuses its case (one line on standard error; exit status 1).\n";
}

FaultPolicy faultPolicy(const CaseOptions& options) {
  return options.onFault == "stop" ? FaultPolicy::stopRun : FaultPolicy::continueRun;
}

RunnerOptions runnerOptions(const CaseOptions& options, const std::string& command) {
  // The runner is given stderr for its own lines, which keeps them apart from records on standard
  // output.
  return RunnerOptions{options.threads, options.quiet, command, stderr};
}

}  // namespace fragtraj

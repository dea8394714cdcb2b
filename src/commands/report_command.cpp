// fragtraj report: a field's outputs as one document (HTML or PDF). The
// drawing is the Python package's (matplotlib draws the map), so the command
// reads its options here and hands them to the package.
#include <memory>
#include <string>
#include <vector>

#include "commands/command_set.h"
#include "commands/option_checks.h"
#include "commands/package_handover.h"

namespace fragtraj {
namespace {

struct ReportOptions {
  std::string folder;
  std::string output;
  std::string format;
  std::string units;
};

int runReport(const ReportOptions& options, const std::vector<std::string>& typed) {
  // To parse, in the order given; a name that starts with "-" stays a name:
  // the folder as ./NAME, the file after "=".
  const std::string folder = options.folder.starts_with('-') ? "./" + options.folder : options.folder;
  std::vector<std::string> arguments{folder, "--output=" + options.output};
  if (!options.format.empty()) arguments.push_back("--format=" + options.format);
  if (!options.units.empty()) arguments.push_back("--units=" + options.units);
  handOverToPackage("report_command", "fragtraj report", arguments, argumentsAfter(typed, "report"));
}

}  // namespace

void registerReportCommand(CommandSet& commands) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* report = commands.add(
      "report", "Write a field's report (HTML or PDF): its answer, map, rings, counts and assumptions",
      [options, &commands] { return runReport(*options, commands.typed()); });
  report->add_option("folder", options->folder, "The field's output folder (summary.json and rings.csv)")
      ->required()
      ->type_name("OUT_DIR");
  report->add_option("-o,--output", options->output, "The report: a .html or .pdf file")
      ->required()
      ->type_name("FILE")
      ->check(outputFileName);
  report->add_option("--format", options->format, "html or pdf, whatever the file's name (default: by its suffix)")
      ->check(oneOf({"html", "pdf"}));
  report->add_option("--units", options->units, "The figures' units: si (m, J, m²) or us (ft, ft·lbf, ft²); default si")
      ->check(oneOf({"si", "us"}));
  report->footer(
      "The report holds the title and site, the hazardous fragment distance with its\n"
      "95 % interval and the cell that sets it for each criterion, the field map, the\n"
      "ring table, the distance percentiles, the counts, the warnings, the description\n"
      "as a table of assumptions, and the provenance. The HTML file needs nothing else\n"
      "(its pictures are inside it; it fetches nothing); the PDF is A4 pages.\n"
      "Drawn by the fragtraj Python package (python3 -m fragtraj report does the same).\n"
      "Example: fragtraj report field-out -o report.html");
}

}  // namespace fragtraj

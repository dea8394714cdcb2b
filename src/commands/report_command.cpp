// fragtraj report: a field's outputs as one document (HTML or PDF). The
// drawing is the Python package's (matplotlib draws the map), so the command
// reads its options here and hands them, unchanged, to the interpreter the
// package was built for, which then takes this process's place.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_set.h"
#include "commands/option_checks.h"
#include "records/command_errors.h"

namespace fragtraj {
namespace {

struct ReportOptions {
  std::string folder;
  std::string output;
  std::string format;
};

#ifdef FRAGTRAJ_PYTHON

// Runs the package's report command with the arguments after the code.
constexpr const char* handOver =
    "import sys\n"
    "try:\n"
    "    from fragtraj.report_command import run\n"
    "except ImportError as error:\n"
    "    print(f'fragtraj report: the fragtraj Python package cannot be loaded ({error})', file=sys.stderr)\n"
    "    sys.exit(2)\n"
    "sys.exit(run(sys.argv[1:], 'fragtraj report'))\n";

// The folders that may hold the package, by where this program is: a build
// tree's python/ beside it, the wheel's package that carries it in its bin/,
// and an install prefix's library folders.
std::vector<std::filesystem::path> packageRoots() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path bin = self.parent_path();
  const std::filesystem::path lib = bin.parent_path() / "lib";
  const std::string python = "python" FRAGTRAJ_PYTHON_SHORT;
  std::vector<std::filesystem::path> roots;
  for (const std::filesystem::path& root :
       {bin / "python", bin.parent_path().parent_path(), lib / python / "site-packages",
        lib / python / "dist-packages", lib / "python3" / "dist-packages"}) {
    if (std::filesystem::exists(root / "fragtraj" / "report_command.py", error)) roots.push_back(root);
  }
  return roots;
}

// PYTHONPATH with the package's folders first, what the user set after them.
void findPackage() {
  std::string path;
  for (const std::filesystem::path& root : packageRoots()) path += root.string() + ":";
  if (const char* given = std::getenv("PYTHONPATH"); given != nullptr && *given != '\0') path += given;
  if (!path.empty() && path.back() == ':') path.pop_back();
  if (!path.empty()) ::setenv("PYTHONPATH", path.c_str(), 1);
}

int runReport(const ReportOptions& options) {
  findPackage();
  // In the order given; a name that starts with "-" stays a name: the folder
  // as ./NAME, the file after "=".
  const std::string folder = options.folder.starts_with('-') ? "./" + options.folder : options.folder;
  std::vector<std::string> arguments{FRAGTRAJ_PYTHON, "-c", handOver, folder, "--output=" + options.output};
  if (!options.format.empty()) arguments.push_back("--format=" + options.format);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(argv.front(), argv.data());
  throw InputError(systemFailure("run", FRAGTRAJ_PYTHON, errno));
}

#else

int runReport(const ReportOptions&) {
  throw InputError("this build has no Python package to draw the report (it needs python3-dev, "
                   "python3-numpy, python3-matplotlib and pybind11-dev)");
}

#endif

}  // namespace

void registerReportCommand(CommandSet& commands) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* report = commands.add(
      "report", "Write a field's report (HTML or PDF): its answer, map, rings, counts and assumptions",
      [options] { return runReport(*options); });
  report->add_option("folder", options->folder, "The field's output folder (summary.json and rings.csv)")
      ->required()
      ->type_name("OUT_DIR");
  report->add_option("-o,--output", options->output, "The report: a .html or .pdf file")
      ->required()
      ->type_name("FILE")
      ->check(outputFileName);
  report->add_option("--format", options->format, "html or pdf, whatever the file's name (default: by its suffix)")
      ->check(oneOf({"html", "pdf"}));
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

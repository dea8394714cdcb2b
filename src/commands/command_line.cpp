// The front: CLI11 reads the options, the named command runs, or with no
// command the calculator starts on the display chosen.
#include "commands/command_line.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_set.h"
#include "commands/option_checks.h"
#include "commands/unexpected_arguments.h"
#include "base/display_choice.h"
#include "records/command_errors.h"

namespace fragtraj {
namespace {

constexpr const char* description =
    "fragtraj computes the exterior ballistics of one fragment: its trajectory\n"
    "from fourteen entries (launch point, angle, speed, site air, fragment, winds,\n"
    "step) to nine results (range, time of flight, terminal speed and angle,\n"
    "deflection, vertex, ballistic coefficient).\n"
    "\n"
    "With no command it is the interactive calculator, on the first display\n"
    "that fits: a window (when one can be opened and standard input is not a\n"
    "pipe or file), the terminal (standard input and output are terminals),\n"
    "or the pipe display (standard input is a pipe or file: each byte a key,\n"
    "the final screen written to standard output). --display or the variable\n"
    "FRAGTRAJ_DISPLAY names one instead.\n"
    "\n"
    "The commands run cases without a screen and write records.\n";

constexpr const char* footer =
    "Exit status: 0 done; 1 a case was refused or stopped; 2 usage error.\n"
    "Help on a command: fragtraj COMMAND --help. Manuals: man fragtraj, and\n"
    "man fragtraj-COMMAND for each (from the build tree: man -l build/docs/man/\n"
    "fragtraj-batch.1, say). The guide: docs/ in the source, or make docs.";

// CLI11's message on one line, safe on a terminal.
std::string oneLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return printableText(text);
}

// "--option: expected a value, not nothing" for an option given without its
// value or not given at all where it must be; nothing for other errors.
std::optional<std::string> missingValue(const CLI::ParseError& error) {
  const std::string text = error.what();
  std::string option;
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && text.ends_with(" is required")) {
    option = text.substr(0, text.size() - std::string_view(" is required").size());
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && text.ends_with(" missing")) {
    option = text.substr(0, text.find(':'));
  }
  if (!option.starts_with('-') || option.find_first_of(" :") != std::string::npos) return std::nullopt;
  return printableText(option) + ": expected a value, not nothing";
}

// The extras CLI11 found, in the order typed, with the command or option a
// typo most likely meant.
std::string unexpected(CLI::App& app, int argc, char** argv) {
  const std::vector<CLI::App*> given = app.get_subcommands();
  CLI::App& command = given.empty() ? app : *given.front();
  std::vector<std::string> commands;
  if (given.empty())
    for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) commands.push_back(sub->get_name());
  std::vector<std::string> options;
  for (const CLI::Option* option : command.get_options())
    for (const std::string& name : option->get_lnames()) options.push_back("--" + name);
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  return oneLine(unexpectedArguments(inGivenOrder(app.remaining(true), args), commands, options));
}

// "fragtraj batch" once the command's name has been read, else "fragtraj".
std::string commandName(CLI::App& app) {
  const std::vector<CLI::App*> given = app.get_subcommands();
  return given.empty() ? std::string("fragtraj") : "fragtraj " + given.front()->get_name();
}

}  // namespace

int runCommandLine(int argc, char** argv, StartInteractive startInteractive) {
  CLI::App app(description, "fragtraj");
  app.footer(footer);
  app.set_version_flag("--version", "fragtraj " + std::string(programVersion),
                       "Print the version and exit");
  app.require_subcommand(0, 1);
  std::string display;
  app.add_option("--display", display, "The calculator's display")
      ->check(oneOf(std::vector<std::string>(displayNames.begin(), displayNames.end())))
      ->envname("FRAGTRAJ_DISPLAY");

  CommandSet commands(app);
  commands.setTyped(argc, argv);
  registerBatchCommand(commands);
  registerTableCommand(commands);
  registerFieldCommand(commands);
  registerFieldMergeCommand(commands);
  registerMaxrangeCommand(commands);
  registerSolveCommand(commands);
  registerReportCommand(commands);
  registerPlotCommand(commands);

  // Every way a command gives up, caught here: one line, status 2.
  const auto refuse = [&app](const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", commandName(app).c_str(), message.c_str());
    return exitUsage;
  };
  int status = exitDone;
  try {
    app.parse(argc, argv);
    if (commands.runGiven(status)) return status;
  } catch (const CLI::ValidationError& error) {
    // From the option checks: "--option: expected ..., not ...", made printable there.
    return refuse(error.what());
  } catch (const CLI::ExtrasError&) {
    return refuse(unexpected(app, argc, argv) + " (see " + commandName(app) + " --help)");
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    if (const auto missing = missingValue(error)) return refuse(*missing);
    return refuse(oneLine(error.what()) + " (see " + commandName(app) + " --help)");
  } catch (const CommandError& error) {
    return refuse(error.what());
  } catch (const OutputClosed&) {
    return exitDone;  // the reader has all it wanted, before any case failed
  }
  if (startInteractive == nullptr) {
    std::fputs("fragtraj: no interactive display in this build\n", stderr);
    return 1;
  }
  return startInteractive(displayNamed(display).value_or(DisplayChoice::automatic));
}

}  // namespace fragtraj

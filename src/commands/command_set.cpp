// Running the command that was given, and its failures as one line each.
#include "commands/command_set.h"

#include <cstdio>

#include "cases/case_reader.h"
#include "commands/output_sink.h"

namespace fragtraj {

CLI::App* CommandSet::add(const std::string& name, const std::string& description,
                          std::function<int()> run) {
  CLI::App* command = app_.add_subcommand(name, description);
  commands_.push_back({command, name, std::move(run)});
  return command;
}

bool CommandSet::runGiven(int& status) const {
  for (const Command& command : commands_) {
    if (!command.app->parsed()) continue;
    try {
      status = command.run();
    } catch (const CaseInputError& error) {
      std::fprintf(stderr, "fragtraj %s: %s\n", command.name.c_str(), error.what());
      status = exitUsage;
    } catch (const OutputError& error) {
      std::fprintf(stderr, "fragtraj %s: %s\n", command.name.c_str(), error.what());
      status = exitUsage;
    } catch (const OutputClosed&) {
      status = exitDone;  // the reader has all it wanted
    }
    return true;
  }
  return false;
}

}  // namespace fragtraj

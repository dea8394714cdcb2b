// Running the command that was given.
#include "commands/command_set.h"

#include <csignal>

#include "records/output_file.h"

#ifndef FRAGTRAJ_VERSION
#define FRAGTRAJ_VERSION "unknown"
#endif

namespace fragtraj {

const std::string_view programVersion = FRAGTRAJ_VERSION;

CLI::App* CommandSet::add(const std::string& name, const std::string& description,
                          std::function<int()> run) {
  CLI::App* command = app_.add_subcommand(name, description);
  commands_.push_back({command, name, std::move(run)});
  return command;
}

bool CommandSet::runGiven(int& status) const {
  for (const Command& command : commands_) {
    if (!command.app->parsed()) continue;
    // A reader that goes away shows as EPIPE on the next write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    removeTemporaryFilesOnSignals();
    status = command.run();
    return true;
  }
  return false;
}

}  // namespace fragtraj

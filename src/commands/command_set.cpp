// Running the command that was given, and its failures as one line each.
#include "commands/command_set.h"

#include <cstdio>
#include <exception>

#include "cases/case_reader.h"
#include "commands/field_files.h"
#include "commands/output_sink.h"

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
    // One line on standard error and the usage status, for each kind of unusable input or output.
    const auto refuse = [&](const std::exception& error) {
      std::fprintf(stderr, "fragtraj %s: %s\n", command.name.c_str(), error.what());
      status = exitUsage;
    };
    try {
      status = command.run();
    } catch (const CaseInputError& error) {
      refuse(error);
    } catch (const OutputError& error) {
      refuse(error);
    } catch (const FieldFileError& error) {
      refuse(error);
    } catch (const OutputClosed&) {
      status = exitDone;  // the reader has all it wanted
    }
    return true;
  }
  return false;
}

}  // namespace fragtraj

// The headless commands: each adds itself with one registration function, in
// a file of its own, and runCommandLine calls each registration once.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fragtraj {

// Exit statuses of the commands.
inline constexpr int exitDone = 0;
inline constexpr int exitSomeRefused = 1;  // a case was refused or stopped
inline constexpr int exitUsage = 2;        // usage error, unusable input, failed output

// This build's version ("unknown" outside the project's build): --version shows
// it, and the field's outputs carry it, so shards of other builds are not merged.
extern const std::string_view programVersion;

class CommandSet {
 public:
  explicit CommandSet(CLI::App& app) : app_(app) {}

  // A subcommand NAME; RUN is called when it was given and returns the exit
  // status, or throws a CommandError (the command line reports it).
  CLI::App* add(const std::string& name, const std::string& description,
                std::function<int()> run);
  // Runs the command that was given, if one was; false otherwise.
  bool runGiven(int& status) const;

  // The command line as typed, for a command that records it (the report's
  // provenance): ARGV's arguments after the program's name.
  void setTyped(int argc, char** argv) { typed_.assign(argv + (argc > 0 ? 1 : 0), argv + argc); }
  const std::vector<std::string>& typed() const { return typed_; }

 private:
  struct Command {
    CLI::App* app;
    std::string name;
    std::function<int()> run;
  };
  CLI::App& app_;
  std::vector<Command> commands_;
  std::vector<std::string> typed_;
};

void registerBatchCommand(CommandSet& commands);
void registerTableCommand(CommandSet& commands);
void registerFieldCommand(CommandSet& commands);
void registerFieldMergeCommand(CommandSet& commands);
void registerMaxrangeCommand(CommandSet& commands);
void registerSolveCommand(CommandSet& commands);
void registerReportCommand(CommandSet& commands);
void registerPlotCommand(CommandSet& commands);

}  // namespace fragtraj

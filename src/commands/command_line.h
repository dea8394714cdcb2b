// The command line of fragtraj: --help, --version, --display and the headless
// commands. The only place that knows CLI11.
#pragma once

#include "base/display_choice.h"

namespace fragtraj {

// Starts the interactive calculator on a display; returns the exit status.
using StartInteractive = int (*)(DisplayChoice);

// Runs the program for ARGV: a command, or the calculator through
// START_INTERACTIVE when no command is named. Returns the exit status:
// 0 done, 1 done but a case was refused or stopped, 2 a usage error or an
// input or output that failed.
int runCommandLine(int argc, char** argv, StartInteractive startInteractive);

}  // namespace fragtraj

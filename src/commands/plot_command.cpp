// fragtraj plot: a picture of a case, a curve, an envelope or a field. The
// drawing is the Python package's (matplotlib), and so are its options: the
// arguments go to it as typed, --help included.
#include <string>
#include <vector>

#include "commands/command_set.h"
#include "commands/package_handover.h"

namespace fragtraj {

void registerPlotCommand(CommandSet& commands) {
  CLI::App* plot = commands.add(
      "plot", "Draw a picture (SVG, PNG or PDF) of cases, a range curve, an envelope, a field or its map",
      [&commands]() -> int {
        const std::vector<std::string> given = argumentsAfter(commands.typed(), "plot");
        handOverToPackage("plot_command", "fragtraj plot", given, given);
      });
  plot->prefix_command();
  plot->set_help_flag();  // fragtraj plot --help is the package's
}

}  // namespace fragtraj

// Which display shows the console: the first that fits, or the one named by
// --display (or FRAGTRAJ_DISPLAY). Shared by the command line and the displays.
#pragma once

#include <optional>
#include <string_view>

namespace fragtraj {

enum class DisplayChoice { automatic, window, terminal, pipe };

// The display NAME stands for (window, terminal, pipe); none for any other name.
inline std::optional<DisplayChoice> displayNamed(std::string_view name) {
  if (name == "window") return DisplayChoice::window;
  if (name == "terminal") return DisplayChoice::terminal;
  if (name == "pipe") return DisplayChoice::pipe;
  return std::nullopt;
}

}  // namespace fragtraj

// Which display shows the console: the first that fits, or the one named by
// --display (or FRAGTRAJ_DISPLAY). Shared by the command line and the displays.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace fragtraj {

enum class DisplayChoice { automatic, window, terminal, pipe };

// The names a display can be chosen by, in the order of the choices after automatic.
inline constexpr std::array<std::string_view, 3> displayNames{"window", "terminal", "pipe"};

// The display NAME stands for; none for any other name.
inline std::optional<DisplayChoice> displayNamed(std::string_view name) {
  for (std::size_t i = 0; i < displayNames.size(); ++i) {
    if (name == displayNames[i]) return static_cast<DisplayChoice>(i + 1);
  }
  return std::nullopt;
}

}  // namespace fragtraj

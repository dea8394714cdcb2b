// The terminal display: the same 80 x 25 grid in a terminal, for machines
// where no window can be opened.
#pragma once

#include <memory>
#include <string>

#include "displays/common/display.h"

namespace fragtraj {

// Where the terminal display reads, draws and leaves its final screen.
struct TerminalPlace {
  int inputFd = 0;
  int outputFd = 1;
  int finalScreenFd = 1;  // the final screen, as text, when the display ends
  int ownedFd = -1;       // closed with the display (an opened /dev/tty)
};

// Takes over the terminal, or returns nothing and says why in whyNot.
std::unique_ptr<Display> openTerminalDisplay(const TerminalPlace& place, std::string* whyNot);

}  // namespace fragtraj

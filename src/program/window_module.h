// The window display lives in a module of its own, loaded only when a window
// is tried, so the pipe and terminal displays neither load SDL nor need it.
#pragma once

#include <memory>
#include <string>

#include "displays/common/display.h"

namespace fragtraj {

struct WindowAttempt {
  std::unique_ptr<Display> display;  // the window, or null
  std::string whyNot;                // when there is none, why, in one line
  // The module is there but was built against another interface than this
  // program's: a fault of the installation, worth a line even where the
  // program goes on with another display.
  bool refused = false;
};

// Loads the window module and opens the window, or says why it cannot: no
// desktop, no module or SDL, no window, or a module built against another
// interface (refused before anything in it runs). What SDL prints meanwhile
// is not shown: the reason is ours to give, in one line.
WindowAttempt openWindowDisplay();

}  // namespace fragtraj

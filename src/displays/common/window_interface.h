// What the window module and the program that loads it agree on. The module
// calls back into the program through C++ classes (Display, ConsoleHost,
// Console and what they hold), whose layout only the same build of these
// headers shares: the module says which interface it was built against, and
// the program loads none built against another.
#pragma once

namespace fragtraj {

inline constexpr const char* windowModuleFileName = "fragtraj-window.so";

// Raised by one whenever anything the window module uses of the program
// changes its layout or meaning: the classes above, their virtual functions,
// the key codes, the frame and the box slot.
inline constexpr int windowInterfaceVersion = 1;

class Display;

}  // namespace fragtraj

// The module's entry points, found by name; the program declares them only
// to take their types. The version is asked first: nothing else is called in
// a module built against another interface.
extern "C" {
// windowInterfaceVersion as the module was built.
int fragtrajWindowInterfaceVersion();
// The window opened, or null (fragtrajWindowError says why).
fragtraj::Display* fragtrajOpenWindowDisplay();
const char* fragtrajWindowError();
}

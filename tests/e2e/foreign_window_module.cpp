// A window module built against another interface than the program's (or,
// without FRAGTRAJ_BUILT_FOR, one that names none): the program must refuse
// it before it calls anything in it but its version.
#include <cstdlib>

#include "displays/common/window_interface.h"

#ifdef FRAGTRAJ_BUILT_FOR
extern "C" int fragtrajWindowInterfaceVersion() { return FRAGTRAJ_BUILT_FOR; }
#endif

// Reached only when the program failed to refuse the module: the run dies loudly.
extern "C" fragtraj::Display* fragtrajOpenWindowDisplay() { std::abort(); }
extern "C" const char* fragtrajWindowError() { std::abort(); }

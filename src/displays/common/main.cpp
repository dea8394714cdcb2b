// fragtraj: with no argument the interactive calculator on the first display
// that fits; with arguments the command line (options, headless commands).
#include <unistd.h>

#include <exception>
#include <new>
#include <system_error>

#include "commands/command_line.h"
#include "console/fault_state.h"
#include "displays/common/display.h"
#include "displays/common/start.h"

namespace {

// The last net for memory running out where nothing can catch it: in the
// libraries' static objects before main, or below a frame that may not
// throw. One line and the critical fault's status, not an abort; anything
// else that ends in terminate still aborts (the terminal display puts its
// own handler in front of this one to give the terminal back first).
[[noreturn]] void onTerminate() noexcept {
  if (const std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      fragtraj::Display::writeCriticalLine("Critical Error", "Out of memory");
      _exit(fragtraj::criticalFaultExitStatus);
    } catch (const std::system_error& error) {
      // No thread could be made: its stack is memory too.
      if (error.code() == std::errc::resource_unavailable_try_again ||
          error.code() == std::errc::not_enough_memory) {
        fragtraj::Display::writeCriticalLine("Critical Error", "Out of memory");
        _exit(fragtraj::criticalFaultExitStatus);
      }
    } catch (...) {
    }
  }
  std::abort();
}

// Before every static object of the program's own and of its libraries.
__attribute__((constructor(101))) void installTerminateHandler() { std::set_terminate(onTerminate); }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return fragtraj::runCommandLine(argc, argv, fragtraj::startDisplays);
  return fragtraj::startDisplays(fragtraj::DisplayChoice::automatic);
}

// fragtraj: with no argument the interactive calculator on the first display
// that fits; with arguments the command line (options, headless commands).
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#include "commands/command_line.h"
#include "base/fault_state.h"
#include "displays/common/display.h"
#include "program/start.h"

namespace {

// What a failure says, in one printable line and without taking memory:
// the net below may run with none left.
void writeFailureLine(const char* what) noexcept {
  char line[240];
  std::size_t length = 0;
  for (; what[length] != '\0' && length + 1 < sizeof line; ++length) {
    const auto byte = static_cast<unsigned char>(what[length]);
    line[length] = byte >= 0x20 && byte < 0x7F ? what[length] : '?';
  }
  line[length] = '\0';
  fragtraj::Display::writeCriticalLine("Critical Error", line);
}

// Whether a little memory can still be had. A terminate with no exception
// is one whose exception could not be made: the memory for throwing, and the
// runtime's reserve for that, ran out first.
bool memoryCanBeHad() noexcept {
  void* probe = std::malloc(4096);
  std::free(probe);
  return probe != nullptr;
}

// The last net for whatever no one catches: memory running out where nothing
// can catch it (the libraries' static objects before main, a frame that may
// not throw, a library's own thread), a thread that could not be made, any
// other exception or a call of terminate with none. One line and the
// critical fault's status, never an abort (the terminal display puts its own
// handler in front of this one to give the terminal back first).
[[noreturn]] void onTerminate() noexcept {
  // Threads that fail together (a pool none of whose threads could start)
  // give one line: the first writes it and ends the process, the rest wait.
  static std::atomic_flag ending = ATOMIC_FLAG_INIT;
  if (ending.test_and_set()) {
    for (;;) ::pause();
  }
  const char* what = "an internal failure";
  const std::exception_ptr thrown = std::current_exception();
  if (!thrown && !memoryCanBeHad()) what = "Out of memory";
  if (thrown) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      what = "Out of memory";
    } catch (const std::system_error& error) {
      // No thread could be made: its stack is memory too.
      const bool noMemory = error.code() == std::errc::resource_unavailable_try_again ||
                            error.code() == std::errc::not_enough_memory;
      what = noMemory ? "Out of memory" : error.what();
    } catch (const std::exception& error) {
      // The thread pool says a thread it could not make only in words.
      const bool noThread = std::strncmp(error.what(), "pthread_create has failed", 25) == 0;
      what = noThread ? "Out of memory" : error.what();
    } catch (...) {
    }
  }
  writeFailureLine(what);
  _exit(fragtraj::criticalFaultExitStatus);
}

// Before every static object of the program's own and of its libraries.
__attribute__((constructor(101))) void installTerminateHandler() { std::set_terminate(onTerminate); }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return fragtraj::runCommandLine(argc, argv, fragtraj::startDisplays);
  return fragtraj::startDisplays(fragtraj::DisplayChoice::automatic);
}

// The program's thread: every way a run ends becomes an exit status here.
#include "platform/program_thread.h"

#include <csetjmp>
#include <csignal>
#include <new>

#include "platform/terminal_mode.h"
#include "run/run_driver.h"

namespace fragtraj {

namespace {

thread_local sigjmp_buf* trapLanding = nullptr;

int endWithCriticalFault(Console& console, unsigned code) {
  try {
    console.faults().raiseCriticalFault(code);
  } catch (const RunEnded& end) {
    return end.exitStatus;
  }
}

int runGuarded(Console& console) {
  try {
    runCalculation(console);
  } catch (const RunEnded& end) {
    return end.exitStatus;
  } catch (const std::bad_alloc&) {
    return endWithCriticalFault(console, otherOutOfMemory);
  }
}

}  // namespace

void landArithmeticTrap() {
  if (trapLanding != nullptr) siglongjmp(*trapLanding, 1);
  leaveTerminalMode();  // the trap ends the process here: give the terminal back first
  std::signal(SIGFPE, SIG_DFL);
  std::raise(SIGFPE);
}

int runProgram(Console& console) {
  sigjmp_buf landing;
  if (sigsetjmp(landing, 1) != 0) {
    trapLanding = nullptr;
    return endWithCriticalFault(console, divisionByZero);
  }
  trapLanding = &landing;
  const int status = runGuarded(console);
  trapLanding = nullptr;
  return status;
}

}  // namespace fragtraj

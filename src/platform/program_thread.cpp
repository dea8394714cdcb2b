// The program's thread: every way a run ends becomes an exit status here.
#include "platform/program_thread.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <new>

#include "platform/terminal_mode.h"
#include "run/run_driver.h"

namespace fragtraj {

namespace {

thread_local sigjmp_buf* trapLanding = nullptr;
// The running calculation's faults, for a trap sent to the process from outside.
std::atomic<FaultState*> trapTarget{nullptr};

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

void landArithmeticTrap(bool sentBySomeone) {
  if (sentBySomeone) {
    // It may land anywhere, in malloc or holding a lock: only ask, never jump.
    if (FaultState* faults = trapTarget.load()) {
      faults->requestCriticalFault(divisionByZero);
      return;
    }
  } else if (trapLanding != nullptr) {
    siglongjmp(*trapLanding, 1);
  }
  leaveTerminalMode();  // the trap ends the process here: give the terminal back first
  std::signal(SIGFPE, SIG_DFL);
  std::raise(SIGFPE);
}

int runProgram(Console& console) {
  sigjmp_buf landing;
  if (sigsetjmp(landing, 1) != 0) {
    trapLanding = nullptr;
    const int status = endWithCriticalFault(console, divisionByZero);
    trapTarget.store(nullptr);
    return status;
  }
  trapLanding = &landing;
  trapTarget.store(&console.faults());
  const int status = runGuarded(console);
  trapTarget.store(nullptr);
  trapLanding = nullptr;
  return status;
}

}  // namespace fragtraj

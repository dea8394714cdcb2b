// The program's thread: every way a run ends becomes an exit status here.
#include "program/program_thread.h"

#include <unistd.h>

#include <atomic>
#include <new>

#include "app/interactive_run.h"

namespace fragtraj {

namespace {

// The running calculation's faults, for a trap sent to the process from outside.
std::atomic<FaultState*> trapTarget{nullptr};
std::atomic<Display*> exitDisplay{nullptr};
std::atomic<const Console*> exitConsole{nullptr};
std::atomic<bool> reportLost{false};

int endedWith(const RunEnded& end) {
  if (end.reportLost) reportLost.store(true);
  return end.exitStatus;
}

int endWithCriticalFault(Console& console, unsigned code) {
  try {
    console.faults().raiseCriticalFault(code);
  } catch (const RunEnded& end) {
    return endedWith(end);
  } catch (const std::bad_alloc&) {  // not even the box could be posted
    reportLost.store(true);
    return criticalFaultExitStatus;
  }
}

int runGuarded(Console& console) {
  try {
    runCalculation(console);
  } catch (const RunEnded& end) {
    return endedWith(end);
  } catch (const std::bad_alloc&) {
    return endWithCriticalFault(console, otherOutOfMemory);
  }
}

}  // namespace

void setCriticalExitDisplay(Display* display, const Console* console) {
  exitConsole.store(console);
  exitDisplay.store(display);
}

void endOnCriticalFault(unsigned code) noexcept {
  // The report's texts are literals: no allocation on this path.
  const char* message = FaultState::faultText(code).data();
  Display* display = exitDisplay.load();
  const Console* console = exitConsole.load();
  if (display != nullptr && console != nullptr) {
    display->lastWords(*console, "Critical Error", message);
  } else {
    Display::writeCriticalLine("Critical Error", message);
  }
  _exit(criticalFaultExitStatus);
}

void landArithmeticTrap(bool sentBySomeone) {
  if (sentBySomeone) {
    // It may land anywhere, in malloc or holding a lock: only ask, never jump.
    // With no run going on there is nothing to end: the results stay.
    if (FaultState* faults = trapTarget.load()) faults->requestCriticalFault(divisionByZero);
    return;
  }
  // Raised by an instruction: the frames it interrupted own strings and
  // buffers, so there is no jumping back into them. The process ends here,
  // the terminal given back and the report written by signal-safe calls.
  endOnCriticalFault(divisionByZero);
}

bool criticalReportLost() { return reportLost.load(); }

int runProgram(Console& console) {
  reportLost.store(false);
  trapTarget.store(&console.faults());
  const int status = runGuarded(console);
  trapTarget.store(nullptr);
  return status;
}

}  // namespace fragtraj

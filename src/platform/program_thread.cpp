// The program's thread: every way a run ends becomes an exit status here.
#include "platform/program_thread.h"

#include <pthread.h>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <new>

#include "platform/terminal_mode.h"
#include "run/run_driver.h"

namespace fragtraj {

namespace {

thread_local sigjmp_buf* trapLanding = nullptr;
// The thread that runs the calculation, for a trap signal sent to the process.
pthread_t programThread;
std::atomic<bool> programThreadKnown{false};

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
  if (trapLanding != nullptr) siglongjmp(*trapLanding, 1);
  // A trap sent with kill() may land on any thread: pass it on to the run's.
  if (sentBySomeone && programThreadKnown.load()) {
    pthread_kill(programThread, SIGFPE);
    return;
  }
  leaveTerminalMode();  // the trap ends the process here: give the terminal back first
  std::signal(SIGFPE, SIG_DFL);
  std::raise(SIGFPE);
}

SentTrapsHeldBack::SentTrapsHeldBack() {
  sigset_t trap;
  sigemptyset(&trap);
  sigaddset(&trap, SIGFPE);
  pthread_sigmask(SIG_BLOCK, &trap, &previous_);
}

SentTrapsHeldBack::~SentTrapsHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

int runProgram(Console& console) {
  sigjmp_buf landing;
  if (sigsetjmp(landing, 1) != 0) {
    trapLanding = nullptr;
    programThreadKnown.store(false);
    return endWithCriticalFault(console, divisionByZero);
  }
  trapLanding = &landing;
  programThread = pthread_self();
  programThreadKnown.store(true);
  const int status = runGuarded(console);
  programThreadKnown.store(false);
  trapLanding = nullptr;
  return status;
}

}  // namespace fragtraj

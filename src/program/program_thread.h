// The program's thread: the run, its end, and the arithmetic trap's landing.
#pragma once

#include "console/console.h"
#include "displays/common/display.h"

namespace fragtraj {

// Runs the calculation and returns the exit status it ends with.
int runProgram(Console& console);
// After runProgram: the run ended on a critical fault (out of memory) whose
// box could not be shown, so the display is to say it on standard error.
bool criticalReportLost();

// The display and console that a critical fault which cannot unwind reports through.
void setCriticalExitDisplay(Display* display, const Console* console);

// From the SIGFPE handler. A trap sent from outside asks for critical fault
// 11 at the run's next check, where ending is safe (and is ignored when no run
// is going on); a trap raised by an instruction ends the process at once.
void landArithmeticTrap(bool sentBySomeone);

// Async-signal-safe: the display gives back what it took and writes the
// critical report; the process ends with the critical fault's status.
[[noreturn]] void endOnCriticalFault(unsigned code) noexcept;

}  // namespace fragtraj

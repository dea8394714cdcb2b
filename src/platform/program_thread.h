// The program's thread: the run, its end, and the arithmetic trap's landing.
#pragma once

#include "console/console.h"

namespace fragtraj {

// Runs the calculation and returns the exit status it ends with.
int runProgram(Console& console);

// From the SIGFPE handler. A trap raised by the run's own arithmetic jumps
// back into runProgram, which reports critical fault 11; a trap sent from
// outside asks for that fault at the run's next check, where ending is safe;
// a real trap on any other thread ends the process.
void landArithmeticTrap(bool sentBySomeone);

}  // namespace fragtraj

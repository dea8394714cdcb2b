// The program's thread: the run, its end, and the arithmetic trap's landing.
#pragma once

#include <csignal>

#include "console/console.h"

namespace fragtraj {

// Runs the calculation and returns the exit status it ends with.
int runProgram(Console& console);

// From the SIGFPE handler: jumps back into runProgram on its thread, which
// then reports critical fault 11. A trap sent to the process from outside is
// passed on to that thread; a real one elsewhere ends the process.
void landArithmeticTrap(bool sentBySomeone);

// While one lives, a trap sent to the process waits to land on this thread:
// the jump must not leave a lock held. It lands when the object goes.
class SentTrapsHeldBack {
 public:
  SentTrapsHeldBack();
  ~SentTrapsHeldBack();
  SentTrapsHeldBack(const SentTrapsHeldBack&) = delete;
  SentTrapsHeldBack& operator=(const SentTrapsHeldBack&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace fragtraj

// Raw mode and the alternate screen, and the way back from them on every way
// out: a normal end, an exception that ends the process, a crash signal.
#pragma once

namespace fragtraj {

// Saves the terminal's settings, switches it to raw mode and the alternate
// screen with a blinking underline cursor, and arranges that it is put back
// even when the process ends without unwinding. False when input is no terminal.
bool enterTerminalMode(int inputFd, int outputFd);

// Puts the terminal back as it was found. Safe to call more than once, from any
// thread and from a signal handler: it writes a fixed text and sets the saved modes.
void leaveTerminalMode();

}  // namespace fragtraj

// The maths operations of the model: on a bad argument each records its fault
// and returns 0, and the statement that called it completes with that 0.
#pragma once

#include "base/fault_state.h"

namespace fragtraj {

// Extended power; a negative base (not -0) with a non-whole exponent is fault 5.
long double mathPower(long double base, long double exponent, FaultState& faults);
// Double square root; a negative argument is fault 5.
double mathSqrt(double x, FaultState& faults);
// Double exponential; an argument above 88.02969, or NaN, is fault 6.
double mathExp(double x, FaultState& faults);

}  // namespace fragtraj

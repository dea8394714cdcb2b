// The floating-point environment of a run: round to nearest, every exception
// masked, and the x87 unit computing with its full 64-bit significand.
#pragma once

namespace fragtraj {

void setUpFloatingPoint();

struct FloatingPointEnvironment {
  bool roundsToNearest;
  bool allExceptionsMasked;
  bool extendedSignificand64;  // x87 precision control: 64 bits
};

FloatingPointEnvironment readFloatingPoint();

}  // namespace fragtraj

// Text of the report's numbers: a sign position, then the shortest fixed or
// exponent form at 7 (float) or 16 (double) significant digits. No display code.
#pragma once

#include <string>

namespace fragtraj {

// Up to 13 characters, e.g. " .5", "-3.25", " 1.234568E+07"; " INF", "-INF"
// and " NAN" for values that are not finite.
std::string formatFloat32(float value);

// Up to 23 characters, e.g. " .5570000000000001", " 1D+100"; a sixteenth
// digit of 9 is never shown (the value is shown at 15 digits instead).
std::string formatFloat64(double value);

}  // namespace fragtraj

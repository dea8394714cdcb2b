// Extended-precision constants of the model that are not a double widened.
// Folded by the compiler, which rounds to nearest: no run-time state.
#pragma once

namespace fragtraj {

// The extended values nearest to 1/3 and 1/6 (significand AAAAAAAAAAAAAAAB,
// just above): a double third or sixth widened would differ in the last
// eleven bits.
inline constexpr long double oneThird = 1.0L / 3.0L;
inline constexpr long double oneSixth = 1.0L / 6.0L;

}  // namespace fragtraj

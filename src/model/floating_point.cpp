// Sets and reads the floating-point environment (per thread).
#include "model/floating_point.h"

#include <cfenv>
#include <cstdint>

namespace fragtraj {

namespace {

// Puts the calling thread's floating-point control state into one fixed setting and reads it back
// for checking. setUpFloatingPoint goes through the C library first, then rewrites the x87 word
// itself, since the standard calls used have no setting for precision.
constexpr std::uint16_t precisionControlMask = 0x0300;  // x87 control word bits 8-9
constexpr std::uint16_t precision64Bits = 0x0300;
constexpr std::uint16_t x87ExceptionMasks = 0x003F;
constexpr std::uint32_t sseExceptionMasks = 0x1F80;

std::uint16_t x87ControlWord() {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

std::uint32_t sseControlWord() {
  std::uint32_t word = 0;
  asm volatile("stmxcsr %0" : "=m"(word));
  return word;
}

}  // namespace

void setUpFloatingPoint() {
  std::fesetround(FE_TONEAREST);
  std::fenv_t environment;
  // The saved environment is never restored, so the masks outlast this call.
  std::feholdexcept(&environment);  // clears the flags and masks every exception
  std::uint16_t word = x87ControlWord();
  // Changes only the precision and mask bits, so the rounding mode set above survives.
  word = static_cast<std::uint16_t>((word & ~precisionControlMask) | precision64Bits |
                                    x87ExceptionMasks);
  asm volatile("fldcw %0" : : "m"(word));
}

FloatingPointEnvironment readFloatingPoint() {
  const std::uint16_t x87 = x87ControlWord();
  return FloatingPointEnvironment{
      std::fegetround() == FE_TONEAREST,
      (x87 & x87ExceptionMasks) == x87ExceptionMasks &&
          (sseControlWord() & sseExceptionMasks) == sseExceptionMasks,
      (x87 & precisionControlMask) == precision64Bits};
}

}  // namespace fragtraj

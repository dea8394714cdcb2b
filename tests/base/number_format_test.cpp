// Tests of formatFloat32 and formatFloat64: the chosen form, the rounding of
// the digits, the sixteenth-digit rule and the texts of non-finite values.
#include "base/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

namespace fragtraj {
namespace {

float float32FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
double float64FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// The exact input in hexadecimal, so a failing row names its value exactly.
std::string hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

struct Case32 {
  float value;
  const char* text;
};

struct Case64 {
  double value;
  const char* text;
};

void expectTexts32(std::initializer_list<Case32> cases) {
  for (const Case32& c : cases) {
    EXPECT_EQ(formatFloat32(c.value), c.text) << "input " << hex(c.value);
  }
}

void expectTexts64(std::initializer_list<Case64> cases) {
  for (const Case64& c : cases) {
    EXPECT_EQ(formatFloat64(c.value), c.text) << "input " << hex(c.value);
  }
}

// The same decimal through both conversions: 7 digits against 16, and the
// fixed ranges below 10^7 against below 10^16.
struct BothCase {
  float value32;
  const char* text32;
  double value64;
  const char* text64;
};

TEST(FormatFloat, SameValueInBothPrecisions) {
  const float minusZero32 = float32FromBits(0x80000000u);
  const double minusZero64 = float64FromBits(0x8000000000000000u);
  const BothCase cases[] = {
      {0.0f,                      " 0",            0.0,                      " 0"},
      {minusZero32,               " 0",            minusZero64,              " 0"},
      {0.5f,                      " .5",           0.5,                      " .5"},
      {0.1f,                      " .1",           0.1,                      " .1"},
      {1234.57f,                  " 1234.57",      1234.57,                  " 1234.57"},
      {-3.25f,                    "-3.25",         -3.25,                    "-3.25"},
      {-0.001f,                   "-.001",         -0.001,                   "-.001"},
      {100.0f,                    " 100",          100.0,                    " 100"},
      {1234567.0f,                " 1234567",      1234567.0,                " 1234567"},
      {1e7f,                      " 1E+07",        1e7,                      " 10000000"},
      {12345678.0f,               " 1.234568E+07", 12345678.0,               " 12345678"},
      {1e-5f,                     " .00001",       1e-5,                     " .00001"},
      {1e-7f,                     " .0000001",     1e-7,                     " .0000001"},
      {1e-8f,                     " 1E-08",        1e-8,                     " .00000001"},
      {1.5e-7f,                   " 1.5E-07",      1.5e-7,                   " .00000015"},
      {0.00012345678f,            " 1.234568E-04", 0.00012345678,            " .00012345678"},
      {2.0f / 3.0f,               " .6666667",     2.0 / 3.0,                " .6666666666666666"},
      {1.0f / 3.0f,               " .3333333",     1.0 / 3.0,                " .3333333333333333"},
  };
  for (const BothCase& c : cases) {
    EXPECT_EQ(formatFloat32(c.value32), c.text32) << "float input " << hex(c.value32);
    EXPECT_EQ(formatFloat64(c.value64), c.text64) << "double input " << hex(c.value64);
  }
}

TEST(FormatFloat32, SevenSignificantDigitsAtMost) {
  expectTexts32({
      {3.4e38f,      " 3.4E+38"},
      {1234567.4f,   " 1234567"},
      {123456.78f,   " 123456.8"},
  });
}

// 0.01f is 0.0099999997764825820922851562500: seven nines and then 7, so the
// digits carry to 1.000000E-02. 1e15f is 999999986991104, carrying likewise.
TEST(FormatFloat32, Carrying) {
  expectTexts32({
      {0.01f,                        " .01"},
      {float32FromBits(0x58635fa9u), " 1E+15"},
      {9999999.0f,                   " 9999999"},
  });
}

// Exact halves at the eighth digit go to the even seventh digit, in the fixed
// and in the exponent form alike.
TEST(FormatFloat32, BoundaryRoundEven) {
  expectTexts32({
      {1234567.5f,   " 1234568"},
      {1234568.5f,   " 1234568"},
      {12345675.0f,  " 1.234568E+07"},
      {12345685.0f,  " 1.234568E+07"},
  });
}

// The largest float is 3.4028234663852886E+38, the smallest subnormal
// 1.4012984643248171E-45: two exponent digits cover the whole range.
TEST(FormatFloat32, ExtremesKeepTwoExponentDigits) {
  expectTexts32({
      {float32FromBits(0x7f7fffffu), " 3.402823E+38"},
      {float32FromBits(0xff7fffffu), "-3.402823E+38"},
      {float32FromBits(0x00000001u), " 1.401298E-45"},
  });
}

TEST(FormatFloat64, FixedFormUpToSixteenDigits) {
  expectTexts64({
      {1234567.4,    " 1234567.4"},
      {123456.78,    " 123456.78"},
      {1e15,         " 1000000000000000"},
      {1e-16,        " .0000000000000001"},
  });
}

TEST(FormatFloat64, ExponentFormBeyondFixedRange) {
  expectTexts64({
      {1e16,                  " 1D+16"},
      {1.2345678901234568e17, " 1.234567890123457D+17"},
      {1e-17,                 " 1D-17"},
      {1.5e20,                " 1.5D+20"},
      {1e100,                 " 1D+100"},
      {2.5e-300,              " 2.5D-300"},
  });
}

// The largest double is 1.7976931348623157E+308 and the smallest subnormal
// 4.9406564584124654E-324; 1e99 is 9.99999999999999967E+98 and rounds up.
TEST(FormatFloat64, ExponentTakesThreeDigitsFromHundred) {
  expectTexts64({
      {1e99,                                 " 1D+99"},
      {1e-100,                               " 1D-100"},
      {float64FromBits(0x7fefffffffffffffu), " 1.797693134862316D+308"},
      {float64FromBits(0x0000000000000001u), " 4.940656458412465D-324"},
      {float64FromBits(0x8000000000000001u), "-4.940656458412465D-324"},
  });
}

// 9.001 is 9.000999999999999...; 1e23 is 99999999999999991611392. Both end
// in 9 at sixteen digits and are shown at fifteen, where 0.09999999999999999
// also carries into the next power of ten.
TEST(FormatFloat64, SixteenthDigitNineFallsBackToFifteen) {
  expectTexts64({
      {9.001,               " 9.001"},
      {1.999999999999999,   " 2"},
      {0.09999999999999999, " .1"},
      {1e23,                " 1D+23"},
  });
}

// From 10^15 up the fifteen digits end at the tens: 1234567890123459 is
// 1.23456789012346 x 10^15, so the units show a zero and not the 9 again.
// 999999999999999.875 carries to fifteen digits of 1.00000000000000 x 10^15.
TEST(FormatFloat64, FallbackAboveTenToFifteenEndsInZero) {
  expectTexts64({
      {1234567890123459.0,  " 1234567890123460"},
      {-1234567890123459.0, "-1234567890123460"},
      {999999999999999.875, " 1000000000000000"},
  });
}

// A decimal that a double cannot hold shows its error when it lands in the
// sixteenth digit; 0.1 + 0.2 is 0.30000000000000004, off only in the
// seventeenth.
TEST(FormatFloat64, StraySixteenthDigitIsKept) {
  expectTexts64({
      {0.1 + 0.2, " .3"},
      {0.557,     " .5570000000000001"},
      {8.002,     " 8.002000000000001"},
      {0.07,      " 7.000000000000001D-02"},
  });
}

// Exact halves at the seventeenth digit go to the even sixteenth digit
// (quarters are exact at this magnitude).
TEST(FormatFloat64, BoundaryRoundEven) {
  expectTexts64({
      {1234567890123456.5, " 1234567890123456"},
      {1234567890123457.5, " 1234567890123458"},
  });
}

// Of the doubles nearest to k/1000 below 1, only these carry a stray digit
// that pushes the text past sixteen decimals.
TEST(FormatFloat64, OnlyFourThousandthsBelowOneTakeExponentForm) {
  std::set<int> exponentForm;
  std::set<int> negativeExponentForm;
  for (int k = 1; k <= 999; ++k) {
    const double value = k / 1000.0;
    if (formatFloat64(value).find('D') != std::string::npos) exponentForm.insert(k);
    if (formatFloat64(-value).find('D') != std::string::npos) negativeExponentForm.insert(k);
  }
  const std::set<int> expected{69, 70, 84, 85};
  EXPECT_EQ(exponentForm, expected);
  EXPECT_EQ(negativeExponentForm, expected);
}

TEST(FormatFloat32, NonFiniteShowsSignAndName) {
  constexpr float infinity = std::numeric_limits<float>::infinity();
  expectTexts32({
      {infinity,                     " INF"},
      {-infinity,                    "-INF"},
      {float32FromBits(0x7fc00000u), " NAN"},
      {float32FromBits(0xffc00000u), " NAN"},
      {float32FromBits(0x7f800001u), " NAN"},
  });
}

TEST(FormatFloat64, NonFiniteShowsSignAndName) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  expectTexts64({
      {infinity,                             " INF"},
      {-infinity,                            "-INF"},
      {float64FromBits(0x7ff8000000000000u), " NAN"},
      {float64FromBits(0xfff8000000000000u), " NAN"},
      {float64FromBits(0x7ff0000000000001u), " NAN"},
  });
}

}  // namespace
}  // namespace fragtraj

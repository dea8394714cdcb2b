// The distributions a field draws its fragments' mass, speed, elevation,
// azimuth and form coefficient from, and the one way each turns two random
// 64-bit words into a value. No model code here.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace fragtraj::field {

struct Fixed { double value = 0; };
// Mott: N(>m) = N0·exp(−√(m/mu)); mu is half the mean fragment mass. FROM,
// when above 0, keeps only fragments of at least that mass (as an arena
// test recovers them), in the proportions of the law above it.
struct Mott { double mu = 0; double from = 0; };
struct Lognormal { double median = 0; double sigma = 0; };  // sigma of ln m
struct Normal { double mean = 0; double sd = 0; };
struct Uniform { double from = 0; double to = 0; };
// Uniform over the solid angle of the elevation band from..to (degrees):
// isotropic emission seen from the source.
struct Isotropic { double from = 0; double to = 0; };

// Bins with counts (mass bins, or polar zones of elevation as arena tests
// give them): a bin is picked with probability count/total, then the value is
// drawn inside it, uniformly (masses) or over the band's solid angle (zones).
struct Bin { double from = 0; double to = 0; std::uint64_t count = 0; };
struct BinTable {
  std::vector<Bin> bins;
  std::uint64_t total = 0;
  bool isotropicWithin = false;
};

using Distribution = std::variant<Fixed, Mott, Lognormal, Normal, Uniform, Isotropic, BinTable>;

// Two independent random words: enough for every kind (Box–Muller takes both).
struct RandomWords { std::uint64_t first = 0; std::uint64_t second = 0; };

// A double strictly inside (0, 1), so no logarithm or arcsine sees an end:
// the top 53 bits of WORD, centred in their interval.
double openUnit(std::uint64_t word);

// The value DISTRIBUTION gives for WORDS.
double sample(const Distribution& distribution, RandomWords words);

// The elevation (degrees) at which the fraction U of a band's solid angle lies below.
double isotropicElevation(double fromDeg, double toDeg, double u);

}  // namespace fragtraj::field

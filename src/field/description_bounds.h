// The ranges a description's numbers must keep so that what the run makes
// of them — bins, cells, densities, outputs — stays finite and bounded.
#pragma once

#include <string>
#include <string_view>

namespace fragtraj::field {

// A criterion's energy: from a millijoule to a gigajoule; its area: from a
// square centimetre to 10 000 km². Outside them no criterion is meant, and
// the densities they give are no longer finite.
inline constexpr double leastEnergyJ = 1e-3;
inline constexpr double mostEnergyJ = 1e9;
inline constexpr double leastAreaM2 = 1e-4;
inline constexpr double mostAreaM2 = 1e10;

// Rings a millimetre wide at the least, out to 10 000 km at the most (a
// quarter of the Earth's circumference): their areas stay finite numbers.
inline constexpr double leastRingWidthM = 1e-3;
inline constexpr double mostRingsToM = 1e7;

// The distance histogram's bins: at least a millimetre, and at most this
// many of them within the rings.
inline constexpr double leastRangeBinM = 1e-3;
inline constexpr double mostRangeBinsInRings = 1e7;

// VALUE (in the unit of LEAST and MOST, named UNIT) within [LEAST, MOST];
// throws FieldDescriptionError at PATH otherwise.
void checkWithin(double value, double least, double most, std::string_view unit, const std::string& path);

// A range_bin for rings out to RINGS_TO m.
void checkRangeBin(double rangeBin, double ringsTo, const std::string& path);

}  // namespace fragtraj::field

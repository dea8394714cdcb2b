// The units a person reads figures in: SI, or US customary (ft, lb, ft·lbf,
// ft²). Every figure is computed and stored in SI; this converts it once,
// where its text is made, and names the unit it is in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fragtraj {

enum class Units { si, us };

// The exact definitions of the US customary units in SI.
inline constexpr double metresPerFoot = 0.3048;
inline constexpr double kilogramsPerPound = 0.45359237;
inline constexpr double squareMetresPerSquareFoot = 0.09290304;  // 0.3048², exactly
// One foot-pound force: a foot times the standard weight of a pound (9.80665 m/s²).
inline constexpr double joulesPerFootPound = 1.3558179483314004;

// "si" or "us"; nothing for any other name.
std::optional<Units> unitsNamed(std::string_view name);

// A length, energy or area given in SI, as a text in UNITS with its
// unit: "50 m", "164.042 ft". SI figures are their shortest text; converted
// figures carry six significant digits, which keeps what the SI figure says
// and drops the conversion's last-bit noise (58 ft·lbf back from joules
// reads 58).
std::string lengthText(double metres, Units units);
std::string energyText(double joules, Units units);
std::string areaText(double squareMetres, Units units);
// The number alone, without its unit.
std::string lengthNumber(double metres, Units units);
// A length to a tenth of its unit: "1364.3 m", "4476.0 ft".
std::string lengthTenths(double metres, Units units);

}  // namespace fragtraj

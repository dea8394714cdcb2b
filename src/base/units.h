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

// An energy or area given in SI, as a text in UNITS with its unit: "79 J",
// "58 ft·lbf". SI figures are their shortest text; converted figures carry
// six significant digits, which keeps what the SI figure says and drops the
// conversion's last-bit noise (58 ft·lbf back from joules reads 58).
std::string energyText(double joules, Units units);
std::string areaText(double squareMetres, Units units);
// A speed given in m/s, in m/s or ft/s by the same rule, without its unit.
std::string speedNumber(double metresPerSecond, Units units);
// A length given in metres as a person reads it in UNITS (groupedText):
// "340 m", "1 364.3 m", "164.0 ft"; and the number alone.
std::string lengthText(double metres, Units units);
std::string lengthNumber(double metres, Units units);

}  // namespace fragtraj

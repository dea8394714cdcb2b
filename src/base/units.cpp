// Unit conversion at the edge, where a figure becomes text for a person.
#include "base/units.h"

#include <cstdio>

#include "base/number_text.h"

namespace fragtraj {
namespace {

// Six significant digits in plain decimal, trailing zeros dropped.
std::string sixDigits(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  std::string out(text);
  if (out.find_first_of("eE") != std::string::npos) {
    // Past a million units the whole number says enough.
    std::snprintf(text, sizeof text, "%.0f", value);
    out = text;
  }
  return out;
}

std::string figure(double si, double perUnit, Units units) {
  return units == Units::si ? shortestText(si) : sixDigits(si / perUnit);
}

}  // namespace

std::optional<Units> unitsNamed(std::string_view name) {
  if (name == "si") return Units::si;
  if (name == "us") return Units::us;
  return std::nullopt;
}

std::string speedNumber(double metresPerSecond, Units units) { return figure(metresPerSecond, metresPerFoot, units); }

std::string lengthNumber(double metres, Units units) {
  return groupedText(units == Units::si ? metres : metres / metresPerFoot);
}

std::string lengthText(double metres, Units units) {
  return lengthNumber(metres, units) + (units == Units::si ? " m" : " ft");
}

std::string energyText(double joules, Units units) {
  return figure(joules, joulesPerFootPound, units) + (units == Units::si ? " J" : " ft·lbf");
}

std::string areaText(double squareMetres, Units units) {
  return figure(squareMetres, squareMetresPerSquareFoot, units) + (units == Units::si ? " m²" : " ft²");
}

}  // namespace fragtraj

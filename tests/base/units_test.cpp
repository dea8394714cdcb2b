// Figures for a person in SI or US customary units: the SI text unchanged,
// the converted one to six significant digits without the conversion's noise.
#include "base/units.h"

#include <gtest/gtest.h>

namespace fragtraj {
namespace {

TEST(Units, TextsInEachSystem) {
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {lengthText(50, Units::si), "50 m"},
      {lengthText(50, Units::us), "164.042 ft"},             // 50 / 0.3048 = 164.0419947…
      {lengthText(0.3048 * 3, Units::us), "3 ft"},           // 0.9144 m back to a whole 3
      {lengthText(1e7, Units::us), "32808399 ft"},           // past a million: whole feet, no exponent
      {lengthText(0, Units::us), "0 ft"},
      {lengthNumber(120, Units::us), "393.701"},
      {lengthTenths(1364.25, Units::si), "1364.2 m"},
      {lengthTenths(1364.3, Units::us), "4476.0 ft"},        // 4476.0367…
      {energyText(79, Units::si), "79 J"},
      {energyText(58 * joulesPerFootPound, Units::us), "58 ft·lbf"},
      {energyText(79, Units::us), "58.2674 ft·lbf"},
      {areaText(55.7, Units::si), "55.7 m²"},
      {areaText(600 * squareMetresPerSquareFoot, Units::us), "600 ft²"},
      {areaText(55.7, Units::us), "599.55 ft²"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Units, FootPoundIsAFootTimesAPoundsStandardWeight) {
  EXPECT_DOUBLE_EQ(joulesPerFootPound, metresPerFoot * kilogramsPerPound * 9.80665);
  EXPECT_DOUBLE_EQ(squareMetresPerSquareFoot, metresPerFoot * metresPerFoot);
  EXPECT_EQ(unitsNamed("us"), Units::us);
  EXPECT_EQ(unitsNamed("si"), Units::si);
  EXPECT_EQ(unitsNamed("US"), std::nullopt);
}

}  // namespace
}  // namespace fragtraj

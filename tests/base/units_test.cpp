// Figures for a person in SI or US customary units: the SI text unchanged,
// the converted one to six significant digits without the conversion's noise;
// lengths as the report writes them.
#include "base/units.h"

#include <gtest/gtest.h>

namespace fragtraj {
namespace {

TEST(Units, TextsInEachSystem) {
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      // Lengths as a person reads them: whole when whole, else to a tenth,
      // the thousands apart by U+202F.
      {lengthText(50, Units::si), "50 m"},
      {lengthText(50, Units::us), "164.0 ft"},               // 50 / 0.3048 = 164.0419947…
      {lengthText(0.3048 * 3, Units::us), "3 ft"},           // 0.9144 m back to a whole 3
      {lengthText(1e7, Units::us), "32\u202F808\u202F399.0 ft"},  // 32808398.95…
      {lengthText(0, Units::us), "0 ft"},
      {lengthNumber(120, Units::us), "393.7"},
      {lengthText(1364.25, Units::si), "1\u202F364.2 m"},   // an exact half, to even
      {lengthText(1364.3, Units::us), "4\u202F476.0 ft"},   // 4476.0498…
      {speedNumber(2440, Units::us), "8005.25"},             // 2440 / 0.3048 = 8005.2493…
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

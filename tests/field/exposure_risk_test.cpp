// Places near a source and the chance of a person there being struck:
// where a place stands, P = 1 − e^(−q·A) from its cell, and the risk rings.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "field/exposure_risk.h"
#include "field/field_description.h"
#include "field/poisson_interval.h"

namespace fragtraj::field {
namespace {

using nlohmann::json;

// Ten rings of 10 m, four sectors; each flown fragment stands for one real one.
json smallField() {
  // No "hazard" is given, so the description carries the one default criterion, which the tests
  // below reach as hazards[0]. A weight of 1 lets them write a fragment count straight into a cell
  // and use it as the number of real fragments there. The ring width and the four sectors are
  // repeated as plain numbers in cellArea and in the cell indices below, so they have to change
  // together.
  return json::parse(R"({"mass": {"fixed": 0.01}, "speed": {"fixed": 800}, "elevation": {"fixed": 10},
    "fragments_real": 10, "fragments_flown": 10, "seed": 1, "rings": {"width": 10, "to": 100}, "sectors": 4})");
}

// Puts the places into a fresh smallField, which has no site, and gives back the message of the
// refusal. The text "(accepted)" stands in for "no error", so a table of cases can compare one
// string either way. An exception of another type is not caught here and fails the test.
std::string errorOf(const json& exposures) {
  json d = smallField();
  d["exposures"] = exposures;
  try {
    parseFieldDescription(d);
  } catch (const FieldDescriptionError& error) {
    return error.what();
  }
  return "(accepted)";
}

// A cell is a quarter of the annulus between two ring edges, because smallField has four sectors.
// Ring 3 has π·(40² − 30²)/4 = 549.8 m².
double cellArea(double inner, double outer) { return std::numbers::pi * (outer * outer - inner * inner) / 4; }

// Bearings run clockwise from north, and a place to the south-west falls in the third quadrant.
// East −30 and north −40 make a 3-4-5 triangle, so the distance is exactly 50 and the bearing is
// 180° + 36.87° = 216.87°. "gate" gives neither area nor people and so shows both defaults.
TEST(Exposures, APlaceStandsAtItsDistanceAndBearingWithAPersonByDefault) {
  json d = smallField();
  d["exposures"] = json::parse(R"([{"name": "gate", "east": -30, "north": -40},
                                   {"name": "hut", "east": 0, "north": 20, "area": 2, "people": 6}])");
  const FieldDescription description = parseFieldDescription(d);
  ASSERT_EQ(description.exposures.size(), 2u);
  const Exposure& gate = description.exposures[0];
  EXPECT_EQ(gate.distance, 50);
  EXPECT_NEAR(gate.bearingDeg, 180 + std::atan2(3.0, 4.0) * 180 / std::numbers::pi, 1e-12);
  EXPECT_EQ(gate.areaM2, 0.58);
  EXPECT_EQ(gate.people, 1);
  EXPECT_EQ(description.exposures[1].bearingDeg, 0);
  EXPECT_EQ(description.exposures[1].people, 6);
}

// The whole message is compared, index and key included. The latitude case relies on smallField
// having no site. In the last case both coordinates are finite doubles, but their distance,
// 1.5e308·√2 = 2.1e308, is beyond the largest double of about 1.8e308, so the check has to be made
// on the distance too.
TEST(Exposures, EveryBadPlaceIsRefusedInOneLineNamingIt) {
  const struct {
    const char* exposures;
    const char* error;
  } cases[] = {
      {R"({"name": "a"})", "exposures: must be a list of places or a GeoJSON FeatureCollection of points"},
      {R"(7)", "exposures: must be a list of places {\"name\": ..., \"east\": ..., \"north\": ...}"},
      {R"([{"east": 1, "north": 2}])", "exposures[0].name: missing"},
      {R"([{"name": "", "east": 1, "north": 2}])", "exposures[0].name: must not be empty"},
      {R"([{"name": "Gate", "east": 1, "north": 2}, {"name": "gate", "east": 3, "north": 4}])",
       "exposures[1].name: \"gate\" is exposures[0].name again (names of places must differ in more than case or "
       "Unicode composition)"},
      {R"([{"name": "a;b", "east": 1, "north": 2}])", "exposures[0].name: must not hold \";\" (it parts the names in a list)"},
      {R"([{"name": "a"}])", "exposures[0]: needs east and north in m, or latitude and longitude"},
      {R"([{"name": "a", "east": 1}])", "exposures[0].north: missing"},
      {R"([{"name": "a", "east": "1", "north": 2}])", "exposures[0].east: must be a number"},
      {R"([{"name": "a", "latitude": 52, "longitude": 13}])",
       "exposures[0]: latitude and longitude need a \"site\" (or give east and north in m)"},
      {R"([{"name": "a", "east": 1, "north": 2, "latitude": 52}])",
       "exposures[0]: give east and north, or latitude and longitude, not both"},
      {R"([{"name": "a", "east": 1, "north": 2, "area": 0}])", "exposures[0].area: must be positive"},
      {R"([{"name": "a", "east": 1, "north": 2, "people": -1}])", "exposures[0].people: must not be negative"},
      {R"([{"name": "a", "east": 1, "north": 2, "height": 3}])", "exposures[0].height: unknown key"},
      {R"([{"name": "a", "east": 1.5e308, "north": 1.5e308}])", "exposures[0]: lies at no finite distance"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(json::parse(c.exposures)), c.error) << c.exposures;
}

// GeoJSON writes longitude before latitude, so swapped coordinates would put the farm far from the
// site. A property the reader does not use, such as "colour", is accepted here, while an unknown
// key in the plain list of places is refused.
TEST(Exposures, AGeoJsonCollectionOfPointsGivesItsPlacesOnTheMap) {
  json d = smallField();
  d["site"] = json::parse(R"({"latitude": 52.1, "longitude": 13.6})");
  d["exposures"] = json::parse(R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"name": "farm", "people": 4, "colour": "red"},
     "geometry": {"type": "Point", "coordinates": [13.6, 52.1005]}}]})");
  const FieldDescription description = parseFieldDescription(d);
  ASSERT_EQ(description.exposures.size(), 1u);
  const Exposure& farm = description.exposures[0];
  EXPECT_EQ(farm.name, "farm");
  EXPECT_EQ(farm.people, 4);
  EXPECT_EQ(farm.position->latitude, 52.1005);
  // 0.0005° along the meridian at 52.1°: M = a(1 − e²)/(1 − e² sin²φ)^1.5 = 6 375 264 m.
  EXPECT_NEAR(farm.distance, 6375264 * 0.0005 * std::numbers::pi / 180, 0.002);
  // The farm has the site's own longitude and lies due north. The tolerance leaves no room for a
  // bearing that wraps round to just under 360°.
  EXPECT_NEAR(farm.bearingDeg, 0, 1e-9);

  const struct {
    const char* exposures;
    const char* error;
  } refused[] = {
      {R"({"type": "Feature"})", "exposures: must be a list of places or a GeoJSON FeatureCollection of points"},
      {R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {"name": "a"},
          "geometry": {"type": "LineString", "coordinates": [[13, 52], [14, 52]]}}]})",
       "exposures.features[0].geometry: must be a Point [longitude, latitude]"},
      {R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {},
          "geometry": {"type": "Point", "coordinates": [13, 52]}}]})",
       "exposures.features[0].properties.name: missing"},
      {R"("places.geojson")", "exposures: a file of places is read where the description is read from a file, relative to it"},
  };
  // The site stays in d throughout this loop, so each refusal is about the places themselves and
  // not about the site they need.
  for (const auto& r : refused) {
    d["exposures"] = json::parse(r.exposures);
    try {
      parseFieldDescription(d);
      ADD_FAILURE() << r.exposures << " accepted";
    } catch (const FieldDescriptionError& error) {
      EXPECT_STREQ(error.what(), r.error);
    }
  }
  d.erase("site");
  d["exposures"] = json::parse(R"({"type": "FeatureCollection", "features": []})");
  // errorOf puts the collection into its own description, which has no site. The list of features
  // is empty, so the need for a site is checked for the collection as such and not at its first
  // place.
  EXPECT_EQ(errorOf(d["exposures"]), "exposures: a GeoJSON file's places need a \"site\"");
}

TEST(ExposureRisk, APlaceReadsTheChanceOfItsCellWithTheIntervalOfItsCount) {
  json d = smallField();
  d["exposures"] = json::parse(R"([{"name": "in", "east": 25, "north": 25, "people": 3},
                                   {"name": "empty", "east": 0, "north": 5},
                                   {"name": "far", "east": 0, "north": 100}])");
  const FieldDescription description = parseFieldDescription(d);
  // No fragment is flown. The tally starts with every count at zero and the test writes the counts
  // itself. Cells lie ring by ring, at index ring × sectors + sector.
  FieldTally tally(description);
  // "in" stands 35.36 m out at 45°: ring 3 (30 to 40 m), sector 0 (0 to 90°).
  tally.hazards[0].cells[3 * 4 + 0] = 7;
  PoissonCache cache;
  const PlaceRisk in = placeRisk(description, tally, 0, description.exposures[0], cache);
  ASSERT_TRUE(in.inRings);
  EXPECT_EQ(in.cell.ring, 3u);
  EXPECT_EQ(in.cell.sector, 0u);
  const double area = cellArea(30, 40);
  const PoissonInterval count = poissonInterval(7);
  // With a weight of 1 the density q is 7 / 549.8 = 0.01273 per m². Times 0.58 m² that is 0.00738,
  // which gives a chance of 0.00736.
  EXPECT_NEAR(in.p, 1 - std::exp(-7 / area * 0.58), 1e-15);
  // The chance rises steadily with the count, so the ends of the count's interval, put through the
  // same formula, are the ends of the chance's interval.
  EXPECT_NEAR(in.pLow, 1 - std::exp(-count.low / area * 0.58), 1e-15);
  EXPECT_NEAR(in.pHigh, 1 - std::exp(-count.high / area * 0.58), 1e-15);
  // The expected number struck is people times chance: 3 × 0.00736 = 0.022.
  EXPECT_NEAR(in.expected, 3 * in.p, 1e-15);

  const PlaceRisk empty = placeRisk(description, tally, 0, description.exposures[1], cache);
  // No hit gives a chance of exactly 0, but the upper end stays above it: 3.689 fragments on 78.5
  // m² give about 2.7 %.
  EXPECT_EQ(empty.p, 0);
  EXPECT_NEAR(empty.pHigh, 1 - std::exp(-poissonInterval(0).high / cellArea(0, 10) * 0.58), 1e-15);
  // The outer edge of the last ring is beyond the rings.
  EXPECT_FALSE(placeRisk(description, tally, 0, description.exposures[2], cache).inRings);
}

// In a double e^(−5.8e-19) rounds to exactly 1, so a subtraction would return 0. The tolerance of
// 1e-33 is about 2e-15 of the value.
TEST(ExposureRisk, ATinyChanceKeepsItsDigits) {
  // 1 − e^(−x) for x far below the rounding of 1: expm1, not a difference from 1.
  EXPECT_NEAR(hitProbability(1e-18, 0.58), 0.58e-18, 1e-33);
  EXPECT_EQ(hitProbability(0, 0.58), 0);
}

// A ring's distance is the outer edge of the last cell at or above the level: ring 2 gives 30 m,
// not 20 m. Empty cells on the way do not end the search, since ring 5 still counts for 0.1 %
// although rings 3 and 4 hold nothing.
TEST(ExposureRisk, ARiskRingLiesAtTheOutermostRingStillAtItsLevel) {
  const FieldDescription description = parseFieldDescription(smallField());
  FieldTally tally(description);
  // Sector 0: 2.9 % in ring 2, 0.33 % in ring 5, 0.043 % in ring 8.
  tally.hazards[0].cells[2 * 4] = 20;
  tally.hazards[0].cells[5 * 4] = 5;
  tally.hazards[0].cells[8 * 4] = 1;
  // These checks hold the premises. If the default area or the cell sizes change, the test stops
  // here and not at a puzzling distance further down.
  ASSERT_GT(hitProbability(20 / cellArea(20, 30), 0.58), 0.01);
  ASSERT_LT(hitProbability(5 / cellArea(50, 60), 0.58), 0.01);
  ASSERT_GT(hitProbability(5 / cellArea(50, 60), 0.58), 0.001);
  ASSERT_LT(hitProbability(1 / cellArea(80, 90), 0.58), 0.001);
  ASSERT_GT(hitProbability(1 / cellArea(80, 90), 0.58), 0.0001);
  const std::vector<RiskRing> rings = riskRings(description, tally, 0);
  ASSERT_EQ(rings.size(), 3u);
  const double expected[] = {30, 60, 90};
  for (std::size_t level = 0; level < 3; ++level) {
    EXPECT_EQ(rings[level].level, riskLevels[level]);
    EXPECT_EQ(rings[level].distance[0], expected[level]) << rings[level].level;
    EXPECT_EQ(rings[level].distance[1], 0) << "a sector with no hazardous fragment";
    EXPECT_LE(rings[level].low[0], rings[level].distance[0]);
    EXPECT_GE(rings[level].high[0], rings[level].distance[0]);
  }
  // An empty cell's upper end reaches 1 % only where the cells are smallest.
  const double emptyHigh = poissonInterval(0).high;
  // An empty innermost cell has an upper end of 2.7 %, but the next, at 235.6 m², only 0.90 %. So
  // the high distance for 1 % is 10 m in a sector whose own distance is 0.
  ASSERT_GE(hitProbability(emptyHigh / cellArea(0, 10), 0.58), 0.01);
  ASSERT_LT(hitProbability(emptyHigh / cellArea(10, 20), 0.58), 0.01);
  EXPECT_EQ(rings[0].high[1], 10);
}

}  // namespace
}  // namespace fragtraj::field

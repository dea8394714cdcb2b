// The Gurney speeds against values worked out by hand, and how a description
// gives one.
#include <gtest/gtest.h>

#include <cmath>

#include "field/field_description.h"
#include "field/gurney.h"

namespace fragtraj::field {
namespace {

using nlohmann::json;

// Each C/M is chosen so that M/C plus the shape's gas share is a square:
// the speed is then √(2E) divided by a whole number.
TEST(Gurney, EachShapeGivesTheSpeedWorkedOutByHand) {
  const struct {
    GurneyShape shape;
    double chargeToMetal;
    double constant;
    double speed;
  } cases[] = {
      {GurneyShape::cylinder, 2, 2440, 2440},         // M/C 0.5 + 1/2 = 1
      {GurneyShape::cylinder, 1.0 / 3.5, 2440, 1220},  // 3.5 + 1/2 = 4
      {GurneyShape::sphere, 2.5, 2700, 2700},          // 0.4 + 3/5 = 1
      {GurneyShape::sphere, 1.0 / 8.4, 2700, 900},     // 8.4 + 3/5 = 9
      {GurneyShape::slab, 1.5, 2400, 2400},            // 2/3 + 1/3 = 1
      {GurneyShape::slab, 3.0 / 11, 2400, 1200},       // 11/3 + 1/3 = 4
  };
  // The tolerance is relative because ratios such as 1 / 3.5 and 3 / 11 are already rounded when
  // gurneySpeed gets them, so the last digits of the speed may differ from the whole number.
  for (const auto& c : cases)
    EXPECT_NEAR(gurneySpeed(c.shape, c.chargeToMetal, c.constant), c.speed, 1e-12 * c.speed)
        << gurneyShapeName(c.shape) << " C/M " << c.chargeToMetal;
  // More charge always drives the metal faster, towards √(2E) / √(gas share).
  EXPECT_LT(gurneySpeed(GurneyShape::sphere, 1, 2700), gurneySpeed(GurneyShape::cylinder, 1, 2700));
  // At C/M 1 only the gas share tells the shapes apart: 2700 / √1.6 is about 2135 for the sphere,
  // 2700 / √1.5 about 2205 for the cylinder and 2700 / √(4/3) about 2338 for the slab.
  EXPECT_LT(gurneySpeed(GurneyShape::cylinder, 1, 2700), gurneySpeed(GurneyShape::slab, 1, 2700));
  // At C/M 1e12 the metal adds just 1e-12 to the share of 1/2. That holds the speed some 3.5e-9
  // below its limit of about 3450.7, well inside the 1e-6 allowed.
  EXPECT_NEAR(gurneySpeed(GurneyShape::cylinder, 1e12, 2440), 2440 * std::sqrt(2.0), 1e-6);
}

// Splices the speed text, which must be a whole JSON value, into a description whose other keys
// stay the same, so whether a case is accepted turns on its speed alone.
json withSpeed(const char* speed) {
  return json::parse(std::string(R"({"mass": {"fixed": 0.01}, "elevation": {"fixed": 10},
    "fragments_real": 10, "fragments_flown": 10, "seed": 1, "rings": {"width": 5, "to": 100},
    "speed": )") + speed + "}");
}

TEST(Gurney, ADescriptionFliesTheSpeedItGivesFixedOrSpread) {
  FieldDescription fixed = parseFieldDescription(
      withSpeed(R"({"gurney": {"charge_to_metal": 2, "constant": 2440, "shape": "cylinder"}})"));
  ASSERT_TRUE(fixed.gurney);
  // Equality can be exact: 1/2 + 1/2 is 1 without rounding. std::get throws if the speed holds
  // another distribution, so this also pins that a gurney without an sd gives a Fixed speed.
  EXPECT_EQ(std::get<Fixed>(fixed.speed).value, 2440);
  FieldDescription spread = parseFieldDescription(
      withSpeed(R"({"gurney": {"charge_to_metal": 2.5, "constant": 2700, "shape": "sphere", "sd": 40}})"));
  // Neither 1/2.5 nor 3/5 is exact in binary, so the mean is only near 2700, while the sd is
  // passed on as given.
  EXPECT_NEAR(std::get<Normal>(spread.speed).mean, 2700, 1e-9);
  EXPECT_EQ(std::get<Normal>(spread.speed).sd, 40);
  EXPECT_FALSE(parseFieldDescription(withSpeed(R"({"fixed": 900})")).gurney);

  const struct {
    const char* speed;
    const char* error;
  } refused[] = {
      {R"({"gurney": {"constant": 2440, "shape": "cylinder"}})", "speed.gurney.charge_to_metal: missing"},
      {R"({"gurney": {"charge_to_metal": 0, "constant": 2440, "shape": "cylinder"}})",
       "speed.gurney.charge_to_metal: must be positive"},
      {R"({"gurney": {"charge_to_metal": 1, "constant": -1, "shape": "cylinder"}})",
       "speed.gurney.constant: must be positive"},
      {R"({"gurney": {"charge_to_metal": 1, "constant": 2440, "shape": "cone"}})",
       R"(speed.gurney.shape: must be one of "cylinder", "sphere", "slab")"},
      {R"({"gurney": {"charge_to_metal": 1, "constant": 2440, "shape": "slab", "sd": -2}})",
       "speed.gurney.sd: must not be negative"},
      {R"({"gurney": {"charge_to_metal": 1, "constant": 2440, "shape": "slab", "E": 3}})",
       "speed.gurney.E: unknown key"},
      {R"({"gurney": [1, 2440]})", "speed.gurney: must be an object"},
  };
  for (const auto& r : refused) {
    try {
      parseFieldDescription(withSpeed(r.speed));
      ADD_FAILURE() << r.speed << " accepted";
    } catch (const FieldDescriptionError& error) {
      // The whole message is compared, dotted key path included, so rewording an error means
      // changing its case here too.
      EXPECT_STREQ(error.what(), r.error);
    }
  }
}

}  // namespace
}  // namespace fragtraj::field

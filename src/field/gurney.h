// Initial fragment speeds from a charge's energy: the Gurney formulas, which
// share out the charge's Gurney energy E between the metal and its detonation
// gases (taken to move with a linear velocity profile). No model code here.
#pragma once

#include <optional>
#include <string_view>

namespace fragtraj::field {

// The casing's shape, with M the whole metal mass and C the charge's:
//   cylinder  V = √(2E) · (M/C + 1/2)^(−1/2)   (a long cased cylinder)
//   sphere    V = √(2E) · (M/C + 3/5)^(−1/2)   (a cased sphere)
//   slab      V = √(2E) · (M/C + 1/3)^(−1/2)   (a flat charge between two equal
//                                              plates, M both plates together)
enum class GurneyShape { cylinder, sphere, slab };

inline constexpr GurneyShape gurneyShapes[] = {GurneyShape::cylinder, GurneyShape::sphere, GurneyShape::slab};

std::string_view gurneyShapeName(GurneyShape shape);
std::optional<GurneyShape> gurneyShapeNamed(std::string_view name);

// The speed, m/s, of metal driven by CHARGE_TO_METAL (C/M) of a charge whose
// Gurney constant √(2E) is CONSTANT (m/s). Both positive.
double gurneySpeed(GurneyShape shape, double chargeToMetal, double constant);

// A description's Gurney speed: what was given and what it gave.
struct GurneySpeed {
  GurneyShape shape = GurneyShape::cylinder;
  double chargeToMetal = 0;
  double constant = 0;  // √(2E), m/s
  double sd = 0;        // m/s: the spread of a normal about the speed; 0 for none
  double speed = 0;     // m/s
};

}  // namespace fragtraj::field

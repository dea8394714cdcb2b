// The three closed forms; each term is the gases' share of the kinetic energy
// for that shape's linear velocity profile (1/2 cylinder, 3/5 sphere, 1/3 slab).
#include "field/gurney.h"

#include <cmath>

namespace fragtraj::field {

std::string_view gurneyShapeName(GurneyShape shape) {
  switch (shape) {
    case GurneyShape::cylinder: return "cylinder";
    case GurneyShape::sphere: return "sphere";
    case GurneyShape::slab: return "slab";
  }
  return "";
}

std::optional<GurneyShape> gurneyShapeNamed(std::string_view name) {
  for (const GurneyShape shape : gurneyShapes)
    if (gurneyShapeName(shape) == name) return shape;
  return std::nullopt;
}

double gurneySpeed(GurneyShape shape, double chargeToMetal, double constant) {
  double gasShare = 0.5;
  if (shape == GurneyShape::sphere) gasShare = 0.6;
  if (shape == GurneyShape::slab) gasShare = 1.0 / 3.0;
  return constant / std::sqrt(1 / chargeToMetal + gasShare);
}

}  // namespace fragtraj::field

/*
 * Refuses a number outside its permitted range by throwing a FieldDescriptionError that carries
 * the key path and states the limit.
 */
#include "field/description_bounds.h"

#include "base/number_text.h"
#include "field/field_description.h"

namespace fragtraj::field {

void checkWithin(double value, double least, double most, std::string_view unit, const std::string& path) {
  // The negated form also refuses NaN, which fails both comparisons.
  if (!(value >= least && value <= most))
    throw FieldDescriptionError(path, "must be from " + shortestText(least) + " to " + shortestText(most) + " " +
                                          std::string(unit));
}

void checkRangeBin(double rangeBin, double ringsTo, const std::string& path) {
  // The bin limit overtakes the millimetre beyond 10 km: rings out to 50000 m need at least 0.005
  // m.
  const double least = std::max(leastRangeBinM, ringsTo / mostRangeBinsInRings);
  if (!(rangeBin >= least))
    throw FieldDescriptionError(path, "must be at least " + shortestText(least) +
                                          " m (1 mm, and no more than 10000000 bins out to rings.to)");
}

}  // namespace fragtraj::field

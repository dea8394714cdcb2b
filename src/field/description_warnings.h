// Entries a field's user may have meant otherwise, as the case commands warn
// of them: a description is flown once per fragment, so it is said once for
// the whole field.
#pragma once

#include <string>
#include <vector>

#include "field/field_description.h"

namespace fragtraj::field {

// The middle of DISTRIBUTION: the fixed value, the mean of a normal, Mott's
// mean mass (2 mu), a lognormal's median, the middle of a band or of the bins.
double middleOf(const Distribution& distribution);

// The warnings of the description's shared entries as they are, and of the
// mass, speed and form coefficient at their distributions' middles: a unit
// mistaken moves every draw alike, so the middle shows it. Each text names
// where it comes from ("entries: humidity 80 above 1 (...)").
std::vector<std::string> descriptionWarnings(const FieldDescription& description);

}  // namespace fragtraj::field

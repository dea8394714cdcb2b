// The few lines a field's run ends with on standard error: its answer at a
// glance, from the same figures as summary.json.
#pragma once

#include <string>

#include "field/field_summary.h"
#include "base/units.h"

namespace fragtraj::field {

// The fragments flown and placed; for each criterion its HFD with the 95 %
// interval, the cell that sets it and its hazardous fragments; the farthest
// placed fragment; each warning. Every line ends in a line end; names from
// the description are made safe for a terminal. Lengths, energies and areas
// in UNITS; the warnings are summary.json's, as they stand.
std::string summaryText(const SummarySource& source, Units units = Units::si);

}  // namespace fragtraj::field

// Each zone's part of a field's figures: its count, weight and what became
// of its fragments, for summary.json and the summary on screen.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "field/field_description.h"
#include "field/field_tally.h"

namespace fragtraj::field {

// summary.json's "zones": an object per zone, in the description's order.
nlohmann::ordered_json zonesJson(const FieldDescription& description, const FieldTally& tally);

// A line per zone: "zone NAME, elevation 0 to 30°: 400 flown (weight 2.5), 380 placed, 12 hazardous"
// (hazardous by the first criterion, or by each with a "hazards" list).
std::string zoneLines(const FieldDescription& description, const FieldTally& tally);

}  // namespace fragtraj::field

// Each zone's part of a field's figures in summary.json: its count, weight
// and what became of its fragments.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "field/field_description.h"
#include "field/field_tally.h"

namespace fragtraj::field {

// summary.json's "gurney" of the field or a zone: the speed the formula gave; null without.
nlohmann::ordered_json gurneyJson(const std::optional<GurneySpeed>& gurney);

// summary.json's "zones": an object per zone, in the description's order.
nlohmann::ordered_json zonesJson(const FieldDescription& description, const FieldTally& tally);

}  // namespace fragtraj::field

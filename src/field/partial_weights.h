// The members of a partial result that a weighted field adds (its cells'
// and bins' summed weights, each zone's counts), and the readers of a
// partial's members that they share with the rest of it.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "field/field_description.h"
#include "field/field_run.h"
#include "field/field_tally.h"

namespace fragtraj::field {

// OBJECT's member KEY; a fault names its key path (FieldDescriptionError).
const nlohmann::json& partialMember(const nlohmann::json& object, const std::string& path, const std::string& key);
std::uint64_t partialCount(const nlohmann::json& value, const std::string& path, std::uint64_t most = UINT64_MAX);
// VALUE an array of arrays of SIZE elements each, named WHAT in a refusal.
const nlohmann::json& partialRows(const nlohmann::json& value, const std::string& path, std::size_t size,
                                  const char* what = "numbers");

// Adds "cell_weights", "bin_weights" and, with zones, "zones" to J.
void writeWeightMembers(nlohmann::ordered_json& j, const FieldDescription& description, const FieldTally& tally);

// Reads them into TALLY, whose cells and bins are read already, checking
// each sum against the weights its fragments can have. RANGE: the partial's
// fragments. Throws FieldDescriptionError naming the member.
void readWeightMembers(const nlohmann::json& j, const FieldDescription& description, IndexRange range,
                       FieldTally& tally);

}  // namespace fragtraj::field

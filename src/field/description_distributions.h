// The distributions a description gives for the quantities drawn per
// fragment, and its drag table by Mach number, read with their bounds.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "field/distributions.h"
#include "field/gurney.h"
#include "flight/flight_choice.h"
#include "flight/mach_drag_table.h"

namespace fragtraj::field {

enum class DrawnKey { mass, speed, elevation, azimuth, formCoefficient };

// {"KIND": {...}} of the kinds KEY takes; throws FieldDescriptionError naming PATH.
Distribution readDistribution(const nlohmann::json& j, const std::string& path, DrawnKey key);
// One value of KEY, within its bounds (a measured fragment's, say).
double readQuantityValue(const nlohmann::json& j, const std::string& path, DrawnKey key);

// A speed distribution, or {"gurney": {...}}: fixed at (or normal about) the
// speed Gurney's formula gives.
struct SpeedLaw {
  Distribution speed;
  std::optional<GurneySpeed> gurney;
};
SpeedLaw readSpeedLaw(const nlohmann::json& j, const std::string& path);

// {"mach": [...], "factor": [...]}: for the accurate flight only.
std::shared_ptr<const flight::MachDragTable> readDragTable(const nlohmann::json& j, const std::string& path,
                                                           Flight flight);

}  // namespace fragtraj::field

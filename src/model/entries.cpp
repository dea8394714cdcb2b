// The entries' fields and the standard conditions.
#include "model/entries.h"

namespace fragtraj {

std::optional<std::size_t> entryIndex(std::string_view name) {
  for (std::size_t i = 0; i < entryCount; ++i)
    if (entryNames[i] == name) return i;
  return std::nullopt;
}

// The form stores the angle in p and the speed in u until the launch state
// turns them into the slope and the corrected speed.
float& entryField(RunData& data, std::size_t index) {
  const std::array<float*, entryCount> fields{
      &data.x,           &data.y,           &data.p,
      &data.u,           &data.airTempC,    &data.propellantTempC,
      &data.pressureMm,  &data.humidity,    &data.formCoefficient,
      &data.fragmentMass, &data.fragmentDensity, &data.rangeWind,
      &data.crossWind,   &data.integrationStep};
  return *fields[index];
}

void setStandardConditions(RunData& data, FaultState& faults) {
  data.standardTempK = 288.15f;
  faults.afterStatement(50);
  data.standardPressureMm = 760;
  faults.afterStatement(51);
  data.standardPropellantTempC = 21;
  faults.afterStatement(52);
}

}  // namespace fragtraj

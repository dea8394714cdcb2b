// Counting impacts into cells and bins, and adding tallies.
#include "field/field_tally.h"

#include <algorithm>
#include <cmath>

namespace fragtraj::field {

FieldTally::FieldTally(const FieldDescription& description)
    : cellFlown(description.rings.count * description.sectors, 0), cellHazardous(description.rings.count * description.sectors, 0) {}

nlohmann::ordered_json countsJson(const FieldCounts& counts) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const CountField& field : countFields) j[std::string(field.name)] = counts.*field.member;
  return j;
}

std::uint64_t distanceBinOf(double distance, double rangeBin) {
  const double bin = std::floor(distance / rangeBin);
  return bin < 0x1p62 ? static_cast<std::uint64_t>(bin) : lastDistanceBin;
}

CellIndex cellOf(const FieldDescription& description, double distance, double bearingDeg) {
  CellIndex cell;
  cell.ring = distance >= description.rings.to
                  ? description.rings.count
                  : std::min(static_cast<std::size_t>(distance / description.rings.width), description.rings.count - 1);
  const double sectorWidth = 360.0 / description.sectors;
  cell.sector = std::min(static_cast<std::size_t>(bearingDeg / sectorWidth),
                         static_cast<std::size_t>(description.sectors - 1));
  return cell;
}

void FieldTally::add(const FieldDescription& description, const Impact& impact) {
  ++counts.flown;
  counts.drawnAgain += impact.drawnAgain;
  if (impact.refined > 0) ++counts.refined;
  if (impact.faulted) ++counts.faulted;
  if (impact.status == RunStatus::ended) ++counts.endedWithoutLanding;
  if (impact.status != RunStatus::landed) return;
  // A landing the check refuses at every step is no landing to count.
  if (impact.unresolved()) {
    ++counts.unresolved;
    return;
  }
  ++counts.landed;
  if (!impact.placed) {
    ++counts.notPlaced;
    return;
  }
  if (impact.hazardous) ++counts.hazardous;
  ++distanceBins[distanceBinOf(impact.distance, description.rangeBin)];
  if (!hasMaxDistance || impact.distance > maxDistance) maxDistance = impact.distance;
  hasMaxDistance = true;
  const CellIndex cell = cellOf(description, impact.distance, impact.bearingDeg);
  if (cell.ring == description.rings.count) {
    ++counts.beyondRings;
    if (impact.hazardous) ++counts.hazardousBeyondRings;
    return;
  }
  const std::size_t at = cell.ring * description.sectors + cell.sector;
  ++cellFlown[at];
  if (impact.hazardous) ++cellHazardous[at];
}

void FieldTally::merge(const FieldTally& other) {
  for (const CountField& field : countFields) counts.*field.member += other.counts.*field.member;
  for (std::size_t i = 0; i < cellFlown.size() && i < other.cellFlown.size(); ++i) {
    cellFlown[i] += other.cellFlown[i];
    cellHazardous[i] += other.cellHazardous[i];
  }
  for (const auto& [bin, count] : other.distanceBins) distanceBins[bin] += count;
  if (other.hasMaxDistance && (!hasMaxDistance || other.maxDistance > maxDistance)) {
    maxDistance = other.maxDistance;
    hasMaxDistance = true;
  }
}

}  // namespace fragtraj::field

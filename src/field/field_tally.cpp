// Counting impacts into cells and bins, and adding tallies.
#include "field/field_tally.h"

#include <algorithm>
#include <cmath>

namespace fragtraj::field {

// Sorts each impact into run counts, a distance bin and, inside the rings, a ring and sector cell,
// once for all fragments and once per criterion that calls it hazardous. The constructor sizes the
// cells from the description; add then fills them through distanceBinOf and cellOf, and merge sums
// two tallies. The hazard cells start as a copy of cellFlown, so that member must be declared
// before hazards. The same description must be used throughout.
FieldTally::FieldTally(const FieldDescription& description)
    : cellFlown(description.rings.count * description.sectors, 0),
      hazards(description.hazards.size(), HazardTally{0, 0, cellFlown}) {}

nlohmann::ordered_json countsJson(const FieldCounts& counts, const HazardTally* hazard) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const CountField& field : countFields) {
    // A field names either a run count or a hazard count; with a null HAZARD the latter are left
    // out.
    if (field.member) j[std::string(field.name)] = counts.*field.member;
    else if (hazard) j[std::string(field.name)] = (*hazard).*field.hazardMember;
  }
  return j;
}

nlohmann::ordered_json hazardCountsJson(const HazardTally& hazard) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const CountField& field : countFields)
    if (field.hazardMember) j[std::string(field.name)] = hazard.*field.hazardMember;
  return j;
}

std::uint64_t distanceBinOf(double distance, double rangeBin) {
  const double bin = std::floor(distance / rangeBin);
  // The bound keeps the cast in range; infinity and NaN fail the comparison and go to the last
  // bin. With bins of 10, 37 falls in bin 3 and 40 in bin 4.
  return bin < 0x1p62 ? static_cast<std::uint64_t>(bin) : lastDistanceBin;
}

CellIndex cellOf(const FieldDescription& description, double distance, double bearingDeg) {
  CellIndex cell;
  // A ring equal to rings.count means beyond the rings, and rings.to itself is already beyond. The
  // min catches a quotient that rounds up to count just below that edge.
  cell.ring = distance >= description.rings.to
                  ? description.rings.count
                  : std::min(static_cast<std::size_t>(distance / description.rings.width), description.rings.count - 1);
  const double sectorWidth = 360.0 / description.sectors;
  // A bearing of exactly 360 would give one sector too many, so it is kept in the last.
  cell.sector = std::min(static_cast<std::size_t>(bearingDeg / sectorWidth),
                         static_cast<std::size_t>(description.sectors - 1));
  return cell;
}

void FieldTally::add(const FieldDescription& description, const Impact& impact) {
  ++counts.flown;
  counts.drawnAgain += impact.drawnAgain;
  // Counts fragments, not halvings: a fragment halved three times adds 1.
  if (impact.refined > 0) ++counts.refined;
  if (impact.faulted) ++counts.faulted;
  if (impact.status == RunStatus::ended) ++counts.endedWithoutLanding;
  if (impact.status != RunStatus::landed) return;
  // A landing the check refuses at every step is no landing to count.
  if (impact.unresolved()) {
    ++counts.unresolved;
    if (impact.cameDownShort) ++counts.cameDownShort;
    return;
  }
  ++counts.landed;
  if (!impact.placed) {
    ++counts.notPlaced;
    return;
  }
  // Binned before the ring test, so percentiles and the maximum include fragments beyond the
  // rings.
  ++distanceBins[distanceBinOf(impact.distance, description.rangeBin)];
  if (!hasMaxDistance || impact.distance > maxDistance) maxDistance = impact.distance;
  hasMaxDistance = true;
  const CellIndex cell = cellOf(description, impact.distance, impact.bearingDeg);
  const bool beyond = cell.ring == description.rings.count;
  // Past the end of the cells when beyond is true, so it is used only when it is false.
  const std::size_t at = cell.ring * description.sectors + cell.sector;
  if (beyond) ++counts.beyondRings;
  else ++cellFlown[at];
  for (std::size_t k = 0; k < hazards.size(); ++k) {
    if (!impact.hazardousBy(description.hazards[k])) continue;
    HazardTally& hazard = hazards[k];
    ++hazard.hazardous;
    if (beyond) ++hazard.beyondRings;
    else ++hazard.cells[at];
  }
}

void FieldTally::merge(const FieldTally& other) {
  for (const CountField& field : countFields)
    if (field.member) counts.*field.member += other.counts.*field.member;
  // Stops at the shorter vector; only tallies of one description add up completely.
  for (std::size_t i = 0; i < cellFlown.size() && i < other.cellFlown.size(); ++i) cellFlown[i] += other.cellFlown[i];
  for (std::size_t k = 0; k < hazards.size() && k < other.hazards.size(); ++k) {
    HazardTally& hazard = hazards[k];
    const HazardTally& more = other.hazards[k];
    hazard.hazardous += more.hazardous;
    hazard.beyondRings += more.beyondRings;
    for (std::size_t i = 0; i < hazard.cells.size() && i < more.cells.size(); ++i) hazard.cells[i] += more.cells[i];
  }
  for (const auto& [bin, count] : other.distanceBins) distanceBins[bin] += count;
  if (other.hasMaxDistance && (!hasMaxDistance || other.maxDistance > maxDistance)) {
    maxDistance = other.maxDistance;
    hasMaxDistance = true;
  }
}

}  // namespace fragtraj::field

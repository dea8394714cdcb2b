// Counting impacts into cells and bins, and adding tallies.
#include "field/field_tally.h"

#include <algorithm>
#include <cmath>

namespace fragtraj::field {

// Members are initialised in the order the class declares them, so cellFlown is already a full
// vector of zeros when each criterion's tally copies it as its cells. A zone's hazard tallies get
// no cells.
FieldTally::FieldTally(const FieldDescription& description)
    : cellFlown(description.rings.count * description.sectors, 0),
      hazards(description.hazards.size(), HazardTally{0, 0, cellFlown, {}}),
      zones(description.zones.size(), ZoneTally{{}, std::vector<HazardTally>(description.hazards.size())}) {
  // When all fragments weigh alike the weight vectors stay empty; add() then works with weight 0
  // and never indexes them.
  if (!description.weighted()) return;
  cellWeight.assign(cellFlown.size(), 0);
  for (HazardTally& hazard : hazards) hazard.cellWeight = cellWeight;
}

nlohmann::ordered_json countsJson(const FieldCounts& counts, const HazardTally* hazard) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const CountField& field : countFields) {
    // A table entry with a null member is a criterion's count; without a criterion its key is left
    // out, not written as 0.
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

nlohmann::ordered_json zoneCountsJson(const ZoneTally& zone, bool hazardsListed) {
  // Without a list, the single criterion's counts go in among the zone's own, so hazards must hold
  // at least one element here.
  nlohmann::ordered_json j = countsJson(zone.counts, hazardsListed ? nullptr : &zone.hazards.front());
  if (!hazardsListed) return j;
  nlohmann::ordered_json hazards = nlohmann::ordered_json::array();
  for (const HazardTally& hazard : zone.hazards) hazards.push_back(hazardCountsJson(hazard));
  return {{"counts", j}, {"hazards", hazards}};
}

std::uint64_t distanceBinOf(double distance, double rangeBin) {
  const double bin = std::floor(distance / rangeBin);
  // The comparison is also false for infinity and NaN, so these take the last bin and never reach
  // the integer cast. With a bin of 10, distance 257 gives bin 25.
  return bin < 0x1p62 ? static_cast<std::uint64_t>(bin) : lastDistanceBin;
}

CellIndex cellOf(const FieldDescription& description, double distance, double bearingDeg) {
  CellIndex cell;
  // The quotient can round up to the ring count for a distance just below rings.to; the min keeps
  // it in the last ring, since ring == count means beyond. With 10 rings of width 10 up to 100,
  // 99.9 gives ring 9 and 100 gives ring 10.
  cell.ring = distance >= description.rings.to
                  ? description.rings.count
                  : std::min(static_cast<std::size_t>(distance / description.rings.width), description.rings.count - 1);
  const double sectorWidth = 360.0 / description.sectors;
  // With 8 sectors of 45 degrees, bearing 100 falls in sector 2; a bearing of 360 would give 8 and
  // is held at 7.
  cell.sector = std::min(static_cast<std::size_t>(bearingDeg / sectorWidth),
                         static_cast<std::size_t>(description.sectors - 1));
  return cell;
}

namespace {

// What became of the fragment, counted in COUNTS; true when it was placed.
bool countOutcome(FieldCounts& counts, const Impact& impact) {
  ++counts.flown;
  // This adds values, not fragments: one fragment may add several.
  counts.drawnAgain += impact.drawnAgain;
  if (impact.refined > 0) ++counts.refined;
  if (impact.faulted) ++counts.faulted;
  if (impact.status == RunStatus::ended) ++counts.endedWithoutLanding;
  if (impact.status != RunStatus::landed) return false;
  // A landing the check refuses at every step is no landing to count.
  if (impact.unresolved()) {
    ++counts.unresolved;
    if (impact.cameDownShort) ++counts.cameDownShort;
    return false;
  }
  // Fragments not placed are included in landed, so the placed ones are landed less notPlaced.
  ++counts.landed;
  if (!impact.placed) {
    ++counts.notPlaced;
    return false;
  }
  return true;
}

}  // namespace

void FieldTally::add(const FieldDescription& description, const Impact& impact) {
  ZoneTally* zone = zones.empty() ? nullptr : &zones[description.zoneOf(impact.index)];
  // The result is dropped because the same impact gives the same answer for the field's counts on
  // the next line.
  if (zone) countOutcome(zone->counts, impact);
  if (!countOutcome(counts, impact)) return;
  const WeightSum weight = description.weighted() ? description.weights.unitsOf(impact.index) : 0;
  const std::uint64_t bin = distanceBinOf(impact.distance, description.rangeBin);
  ++distanceBins[bin];
  // Skipping zero weights keeps the map free of zero entries, which would make otherwise equal
  // tallies compare unequal.
  if (weight > 0) distanceWeight[bin] += weight;
  if (!hasMaxDistance || impact.distance > maxDistance) maxDistance = impact.distance;
  hasMaxDistance = true;
  const CellIndex cell = cellOf(description, impact.distance, impact.bearingDeg);
  const bool beyond = cell.ring == description.rings.count;
  // With 8 sectors, ring 2 and sector 5 give 21. Beyond the rings the index lies past the end of
  // the cells, so each use of it is guarded by beyond.
  const std::size_t at = cell.ring * description.sectors + cell.sector;
  if (beyond) ++counts.beyondRings;
  else ++cellFlown[at];
  if (zone && beyond) ++zone->counts.beyondRings;
  if (weight > 0 && !beyond) cellWeight[at] += weight;
  for (std::size_t k = 0; k < hazards.size(); ++k) {
    if (!impact.hazardousBy(description.hazards[k])) continue;
    for (HazardTally* hazard : {&hazards[k], zone ? &zone->hazards[k] : nullptr}) {
      if (!hazard) continue;
      ++hazard->hazardous;
      if (beyond) ++hazard->beyondRings;
    }
    // Only the field's own tally has cells, so the rest leaves the zone out.
    if (beyond) continue;
    ++hazards[k].cells[at];
    if (weight > 0) hazards[k].cellWeight[at] += weight;
  }
}

namespace {

template <typename T>
void addCells(std::vector<T>& cells, const std::vector<T>& more) {
  // Entries past the shorter vector are not added; empty weight vectors add nothing.
  for (std::size_t i = 0; i < cells.size() && i < more.size(); ++i) cells[i] += more[i];
}

void addCounts(FieldCounts& counts, const FieldCounts& more) {
  for (const CountField& field : countFields)
    if (field.member) counts.*field.member += more.*field.member;
}

void addHazards(std::vector<HazardTally>& hazards, const std::vector<HazardTally>& more) {
  for (std::size_t k = 0; k < hazards.size() && k < more.size(); ++k) {
    hazards[k].hazardous += more[k].hazardous;
    hazards[k].beyondRings += more[k].beyondRings;
    addCells(hazards[k].cells, more[k].cells);
    addCells(hazards[k].cellWeight, more[k].cellWeight);
  }
}

}  // namespace

// Both tallies should be built from the same description: cells, criteria and zones are matched by
// position, and a default-constructed tally has none to add into.
void FieldTally::merge(const FieldTally& other) {
  addCounts(counts, other.counts);
  addCells(cellFlown, other.cellFlown);
  addCells(cellWeight, other.cellWeight);
  addHazards(hazards, other.hazards);
  for (std::size_t z = 0; z < zones.size() && z < other.zones.size(); ++z) {
    addCounts(zones[z].counts, other.zones[z].counts);
    addHazards(zones[z].hazards, other.zones[z].hazards);
  }
  for (const auto& [bin, count] : other.distanceBins) distanceBins[bin] += count;
  for (const auto& [bin, weight] : other.distanceWeight) distanceWeight[bin] += weight;
  // The flag tells a maximum of 0 from no placed fragment at all.
  if (other.hasMaxDistance && (!hasMaxDistance || other.maxDistance > maxDistance)) {
    maxDistance = other.maxDistance;
    hasMaxDistance = true;
  }
}

}  // namespace fragtraj::field

// The integer counts a field's fragments leave: totals, ring × sector cells
// and the distance histogram. Integer sums do not depend on the order in
// which fragments are added, so every split and thread count adds up alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <map>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "field/field_description.h"
#include "field/fragment_weights.h"
#include "field/impact.h"

namespace fragtraj::field {

// What became of the fragments, whatever counts as hazardous.
struct FieldCounts {
  std::uint64_t flown = 0;
  std::uint64_t landed = 0;
  std::uint64_t endedWithoutLanding = 0;  // the loop could never stop
  std::uint64_t faulted = 0;              // met a fault, answered Yes
  std::uint64_t notPlaced = 0;            // landed at an infinite or undefined point
  std::uint64_t beyondRings = 0;          // landed at or past rings.to
  std::uint64_t refined = 0;     // flown again at a finer step, the check failing at the first
  std::uint64_t unresolved = 0;  // failing the check down to the least step: in no ring
  std::uint64_t cameDownShort = 0;  // of the unresolved, those at ground level within 10 m
  std::uint64_t drawnAgain = 0;  // values drawn again, a normal's draw at or below zero

  bool operator==(const FieldCounts&) const = default;
};

// One criterion's hazardous fragments: placed with at least its energy.
struct HazardTally {
  std::uint64_t hazardous = 0;
  std::uint64_t beyondRings = 0;     // of those, landed at or past rings.to
  std::vector<std::uint64_t> cells;  // ring-major, as FieldTally::cellFlown
  std::vector<WeightSum> cellWeight;  // the same weighted; empty when every fragment weighs alike

  bool operator==(const HazardTally&) const = default;
};

// Each count's JSON key, in summary.json's documented order; the partial and
// the merge go through the same table, so a new count is added in one place.
// A criterion's two counts stand among the others where one criterion is
// reported, and with each criterion where a list is.
struct CountField {
  std::string_view name;
  std::uint64_t FieldCounts::*member = nullptr;
  std::uint64_t HazardTally::*hazardMember = nullptr;  // instead: a criterion's count
};
inline constexpr std::array<CountField, 12> countFields{{
    {"flown", &FieldCounts::flown},
    {"landed", &FieldCounts::landed},
    {"hazardous", nullptr, &HazardTally::hazardous},
    {"faulted", &FieldCounts::faulted},
    {"ended_without_landing", &FieldCounts::endedWithoutLanding},
    {"not_placed", &FieldCounts::notPlaced},
    {"beyond_rings", &FieldCounts::beyondRings},
    {"hazardous_beyond_rings", nullptr, &HazardTally::beyondRings},
    {"refined", &FieldCounts::refined},
    {"unresolved", &FieldCounts::unresolved},
    {"came_down_short", &FieldCounts::cameDownShort},
    {"drawn_again", &FieldCounts::drawnAgain},
}};

// {"flown": …, …} in countFields' order, with HAZARD's counts in their places
// when given, else without them.
nlohmann::ordered_json countsJson(const FieldCounts& counts, const HazardTally* hazard);
// {"hazardous": …, "hazardous_beyond_rings": …}
nlohmann::ordered_json hazardCountsJson(const HazardTally& hazard);

// A zone's own counts (its hazard tallies without cells).
struct ZoneTally {
  FieldCounts counts;
  std::vector<HazardTally> hazards;

  bool operator==(const ZoneTally&) const = default;
};

// A zone's counts as countsJson gives them; with a "hazards" list,
// {"counts": …, "hazards": [{"hazardous": …, …}, …]}.
nlohmann::ordered_json zoneCountsJson(const ZoneTally& zone, bool hazardsListed);

struct FieldTally {
  FieldCounts counts;
  std::vector<std::uint64_t> cellFlown;  // ring-major: ring · sectors + sector
  std::vector<HazardTally> hazards;      // one per criterion, in the description's order
  std::map<std::uint64_t, std::uint64_t> distanceBins;  // bin → fragments, bins of range_bin
  bool hasMaxDistance = false;
  double maxDistance = 0;  // m, of the placed fragments
  // With zones or measured fragments, the fragments' weights summed too (in
  // FieldDescription::weights' units): per cell, and per distance bin.
  std::vector<WeightSum> cellWeight;
  std::map<std::uint64_t, WeightSum> distanceWeight;
  std::vector<ZoneTally> zones;  // one per zone, in the description's order

  FieldTally() = default;
  explicit FieldTally(const FieldDescription& description);

  void add(const FieldDescription& description, const Impact& impact);
  void merge(const FieldTally& other);

  bool operator==(const FieldTally&) const = default;
};

// The distance bin of a placed impact: beyond 2^62 bins the distance is no
// longer a physical one, and all such share the last bin.
inline constexpr std::uint64_t lastDistanceBin = std::uint64_t{1} << 62;
std::uint64_t distanceBinOf(double distance, double rangeBin);

// The ring and sector of a placed impact; ring == rings.count beyond the rings.
struct CellIndex { std::size_t ring = 0; std::size_t sector = 0; };
CellIndex cellOf(const FieldDescription& description, double distance, double bearingDeg);

}  // namespace fragtraj::field

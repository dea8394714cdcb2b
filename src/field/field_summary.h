// What a field's tally says: the hazardous fragment distance with its
// interval, the distance percentiles and the counts (summary.json), and the
// density of every ring and sector (rings.csv). Weights are applied here, once.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "field/field_description.h"
#include "field/field_tally.h"
#include "records/field_table.h"

namespace fragtraj::field {

// One hazardous fragment per 55.7 m².
inline constexpr double hazardLimitPerM2 = 1 / hazardAreaM2;

struct HazardDistance {
  double distance = 0;  // outer radius of the outermost ring at or over the limit; 0 if none
  double low = 0;       // the same from the lower ends of the densities' 95 % intervals
  double high = 0;      // ... and from their upper ends
  bool set = false;     // some ring reaches the limit
  std::size_t ring = 0, sector = 0;  // the cell that sets DISTANCE
  std::uint64_t hazardousFlown = 0;  // flown hazardous fragments in that cell (in that ring)
};

// By cells (each sector on its own: the worst direction) or by whole rings.
HazardDistance hazardDistance(const FieldDescription& description, const FieldTally& tally, bool wholeRings);

std::string summaryJson(const FieldDescription& description, const FieldTally& tally,
                        const std::string& programVersion);

// What summary.json is made from, and its members in order.
struct SummarySource {
  const FieldDescription& description;
  const FieldTally& tally;
  const std::string& programVersion;
  HazardDistance byCell, byRing;
};
struct SummaryMember {
  FieldInfo info;
  nlohmann::ordered_json (*value)(const SummarySource&);
};
const std::vector<SummaryMember>& summaryMembers();
std::string ringsCsv(const FieldDescription& description, const FieldTally& tally);

// One row of rings.csv: a cell of ring and sector, its counts and its density.
struct RingRow {
  double inner, outer;  // m
  long sector;
  double bearingFrom, bearingTo;  // degrees
  long flown;
  double weighted;
  long hazardous;
  double hazardousWeighted;
  double density, densityLow, densityHigh;  // hazardous fragments per m²
};
const FieldTable<RingRow>& ringRowFields();

}  // namespace fragtraj::field

// What a field's tally says: the hazardous fragment distance with its
// interval, the distance percentiles and the counts (summary.json), and the
// density of every ring and sector (rings.csv). Weights are applied here, once.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "field/field_description.h"
#include "field/field_tally.h"
#include "field/poisson_interval.h"
#include "records/field_table.h"

namespace fragtraj::field {

// Ring RING's radii, m, and the bearing of sector edge EDGE (sector s runs
// from edge s to edge s + 1), degrees clockwise from north.
double innerRadius(const FieldDescription& description, std::size_t ring);
double outerRadius(const FieldDescription& description, std::size_t ring);
double sectorEdge(const FieldDescription& description, std::size_t edge);

// A cell's weighted hazardous fragments per m², with its 95 % interval from
// the count flown there.
struct CellDensity {
  std::uint64_t hazardousFlown = 0;
  double value = 0, low = 0, high = 0;
};
CellDensity cellDensity(const FieldDescription& description, const FieldTally& tally, std::size_t criterion,
                        CellIndex cell, PoissonCache& cache);

struct HazardDistance {
  double distance = 0;  // outer radius of the outermost ring at or over the limit; 0 if none
  double low = 0;       // the same from the lower ends of the densities' 95 % intervals
  double high = 0;      // ... and from their upper ends
  bool set = false;     // some ring reaches the limit
  std::size_t ring = 0, sector = 0;  // the cell that sets DISTANCE
  std::uint64_t hazardousFlown = 0;  // flown hazardous fragments in that cell (in that ring)
};

// Criterion CRITERION's HFD by cells (each sector on its own: the worst
// direction) or by whole rings.
HazardDistance hazardDistance(const FieldDescription& description, const FieldTally& tally,
                              std::size_t criterion, bool wholeRings);

// One criterion's figures.
struct CriterionFigures {
  std::size_t index;  // in the description's list
  const HazardCriterion& criterion;
  const HazardTally& tally;
  HazardDistance byCell, byRing;
};

// What summary.json and the summary on screen are made from.
struct SummarySource {
  SummarySource(const FieldDescription& description, const FieldTally& tally, const std::string& programVersion);

  const FieldDescription& description;
  const FieldTally& tally;
  const std::string& programVersion;
  std::vector<CriterionFigures> criteria;  // as the description lists them
};

// summary.json's members in order. Those of a criterion (OF_CRITERION) stand
// at the top level when the description has one criterion; with a "hazards"
// list, one "hazards" member takes their place, an object per criterion.
struct SummaryMember {
  FieldInfo info;
  nlohmann::ordered_json (*value)(const SummarySource&, const CriterionFigures&);
  bool ofCriterion = false;
};
const std::vector<SummaryMember>& summaryMembers();
// The members of each object of "hazards", in order: its name, the members
// of a criterion, and its counts.
const std::vector<SummaryMember>& criterionMembers();

nlohmann::ordered_json summaryDocument(const SummarySource& source);
std::string summaryJson(const SummarySource& source);
std::string summaryJson(const FieldDescription& description, const FieldTally& tally,
                        const std::string& programVersion);

// What to mistrust in the figures, and what to do about it; with a "hazards"
// list, a criterion's own begin with its name.
std::vector<std::string> summaryWarnings(const SummarySource& source);

// rings.csv: a row per cell, or with a "hazards" list, a row per criterion
// and cell, the criterion's name first; written to OUT as it is made, so a
// field of many cells never holds its whole file.
void writeRingsCsv(std::ostream& out, const FieldDescription& description, const FieldTally& tally);
std::string ringsCsv(const FieldDescription& description, const FieldTally& tally);

// Text made in pieces and handed to a stream a block at a time.
class BlockWriter {
 public:
  explicit BlockWriter(std::ostream& out) : out_(out) {}
  ~BlockWriter() { flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;
  // The text to append to; call done() after each piece.
  std::string& text() { return text_; }
  void done() {
    if (text_.size() >= blockBytes) flush();
  }
  void flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  static constexpr std::size_t blockBytes = 1 << 16;
  std::ostream& out_;
  std::string text_;
};

// One row of rings.csv: a cell of ring and sector, its counts and its density.
struct RingRow {
  std::string_view hazard;  // the criterion's name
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
// With a "hazards" list: the criterion's name, then the same.
const FieldTable<RingRow>& criterionRingRowFields();
// The fields of DESCRIPTION's rings.csv: one of the two above.
const FieldTable<RingRow>& ringsFileFields(const FieldDescription& description);

// Every row of rings.csv to TAKE in order: criterion by criterion, in each
// ring by ring outwards, in each ring the sectors clockwise from north.
void forEachRingRow(const FieldDescription& description, const FieldTally& tally,
                    const std::function<void(const RingRow&)>& take);

}  // namespace fragtraj::field

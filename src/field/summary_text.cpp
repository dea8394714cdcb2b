// Plain sentences with their units; the figures are summary.json's in their
// shortest text (the farthest fragment to a tenth of a metre).
#include "field/summary_text.h"

#include <cstdio>

#include "records/command_errors.h"
#include "records/number_text.h"

namespace fragtraj::field {
namespace {

// Builds the run's closing text by appending to one string: summaryText starts with the line of
// counts, adds a block per criterion, then the farthest distance if there is one, then the
// warnings. The helpers turn numbers into words with their units. Nothing is printed or kept here;
// the caller gets the text and decides where it goes.
std::string counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

std::string metres(double m) { return shortestText(m) + " m"; }

std::string tenths(double m) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f m", m);
  return text;
}

std::string fragmentsLine(const FieldCounts& counts) {
  // Relies on notPlaced being part of landed: 10 flown, 8 landed and 1 notPlaced reads "10
  // fragments flown, 7 placed".
  std::string line = counted(counts.flown, "fragment", "fragments") + " flown, " +
                     std::to_string(counts.landed - counts.notPlaced) + " placed";
  if (counts.unresolved > 0) line += ", " + std::to_string(counts.unresolved) + " unresolved";
  return line + "\n";
}

// "HFD people: 340 m, 95 % interval 330 to 350 m (≥ 79 J, one per 55.7 m²)"
std::string criterionLines(const SummarySource& source, const CriterionFigures& c) {
  const HazardCriterion& criterion = c.criterion;
  const HazardDistance& hfd = c.byCell;
  const std::string name = source.description.hazardsListed ? " " + terminalText(criterion.name) + ":" : "";
  std::string lines = "HFD" + name + " " + metres(hfd.distance) + ", 95 % interval " + shortestText(hfd.low) +
                      " to " + metres(hfd.high) + " (≥ " + shortestText(criterion.energyJ) + " J, one per " +
                      shortestText(criterion.areaM2) + " m²)\n";
  // The ring and sector are read only when a cell set the distance.
  if (hfd.set) {
    const FieldDescription& d = source.description;
    lines += "  set by ring " + shortestText(innerRadius(d, hfd.ring)) + " to " + metres(outerRadius(d, hfd.ring));
    if (d.sectors > 1)
      lines += ", sector " + std::to_string(hfd.sector) + " (" + shortestText(sectorEdge(d, hfd.sector)) + " to " +
               shortestText(sectorEdge(d, hfd.sector + 1)) + "°)";
    lines += ": " + counted(hfd.hazardousFlown, "hazardous fragment", "hazardous fragments") + " flown there\n";
  } else {
    lines += "  no cell reaches the limit\n";
  }
  // Taken from the criterion's tally, not from the setting cell's count above, so the two numbers
  // can differ, and this line comes even when no cell reaches the limit.
  return lines + "  " + counted(c.tally.hazardous, "hazardous fragment", "hazardous fragments") + " placed\n";
}

}  // namespace

std::string summaryText(const SummarySource& source) {
  std::string text = fragmentsLine(source.tally.counts);
  for (const CriterionFigures& criterion : source.criteria) text += criterionLines(source, criterion);
  if (source.tally.hasMaxDistance) text += "farthest placed fragment: " + tenths(source.tally.maxDistance) + "\n";
  for (const std::string& warning : summaryWarnings(source)) text += "warning: " + terminalText(warning) + "\n";
  return text;
}

}  // namespace fragtraj::field

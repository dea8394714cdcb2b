// Plain sentences with their units; the figures are summary.json's, in SI or
// converted to US customary units, the lengths as the report writes them.
#include "field/summary_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "field/exposure_risk.h"
#include "records/command_errors.h"
#include "base/number_text.h"
#include "base/units.h"

namespace fragtraj::field {
namespace {

// Builds the run's closing text by appending to one string: summaryText starts with the line of
// counts, adds a block per criterion, then the farthest distance if there is one, then the
// warnings. The helpers turn numbers into words with their units. Nothing is printed or kept here;
// the caller gets the text and decides where it goes.
std::string counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// "2000 fragments flown by the accurate flight to rtol 1e-08, 1998 placed".
std::string fragmentsLine(const FieldCounts& counts, const FieldDescription& description) {
  const std::string flight = description.flight == Flight::accurate
                                 ? "the accurate flight to rtol " + shortestText(description.rtol)
                                 : "the calculator";
  std::string line = counted(counts.flown, "fragment", "fragments") + " flown by " + flight + ", " +
                     std::to_string(counts.landed - counts.notPlaced) + " placed";
  if (counts.unresolved > 0) line += ", " + std::to_string(counts.unresolved) + " unresolved";
  return line + "\n";
}

// "drag by Mach number: 25 points from Mach 0 to 10, factors 1 to 1.8317 (digest 0123456789abcdef)".
std::string dragLine(const flight::MachDragTable& table) {
  const auto [least, most] = std::minmax_element(table.factors().begin(), table.factors().end());
  return "drag by Mach number: " + std::to_string(table.machs().size()) + " points from Mach " +
         shortestText(table.machs().front()) + " to " + shortestText(table.machs().back()) + ", factors " +
         shortestText(*least) + " to " + shortestText(*most) + " (digest " + table.digest() + ")\n";
}

// "initial speed 1543.2 m/s, sd 50 m/s (Gurney: cylinder, C/M 0.5, √(2E) 2440 m/s)"
// (ft/s with US units).
std::string gurneyLine(const GurneySpeed& g, Units units) {
  const double perSecond = units == Units::us ? 1 / metresPerFoot : 1;
  const char* unit = units == Units::us ? " ft/s" : " m/s";
  char speed[64];
  std::snprintf(speed, sizeof speed, "%.1f", g.speed * perSecond);
  std::string line = std::string("initial speed ") + speed + unit;
  if (g.sd > 0) line += ", sd " + speedNumber(g.sd, units) + unit;
  return line + " (Gurney: " + std::string(gurneyShapeName(g.shape)) + ", C/M " + shortestText(g.chargeToMetal) +
         ", √(2E) " + speedNumber(g.constant, units) + unit + ")\n";
}

std::string degrees(double from, double to) { return shortestText(from) + " to " + shortestText(to) + "°"; }

// Four digits are enough on screen; summary.json has the weight in full.
std::string weightFigure(double weight) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", weight);
  return text;
}

// A line per zone (a zone named by its place in the list when it has no
// name), and the speed of its Gurney formula when it has one:
// "zone nose, elevation 60 to 90°: 500 flown (weight 0.6), 500 placed, 15 hazardous"
std::string zoneLines(const FieldDescription& description, const FieldTally& tally, Units units) {
  std::string lines;
  for (std::size_t z = 0; z < description.zones.size(); ++z) {
    const Zone& zone = description.zones[z];
    const ZoneTally& counts = tally.zones[z];
    std::string line = "zone " + (zone.name.empty() ? std::to_string(z + 1) : terminalText(zone.name)) + ", elevation " +
                       degrees(zone.band.elevationFrom, zone.band.elevationTo);
    if (zone.band.azimuthFrom != 0 || zone.band.azimuthTo != 360)
      line += ", azimuth " + degrees(zone.band.azimuthFrom, zone.band.azimuthTo);
    line += ": " + std::to_string(counts.counts.flown) + " flown (weight " + weightFigure(zone.weight()) + "), " +
            std::to_string(counts.counts.landed - counts.counts.notPlaced) + " placed, ";
    for (std::size_t k = 0; k < counts.hazards.size(); ++k) {
      if (k > 0) line += ", ";
      line += std::to_string(counts.hazards[k].hazardous) + " hazardous";
      if (description.hazardsListed) line += " (" + terminalText(description.hazards[k].name) + ")";
    }
    lines += line + "\n";
    if (zone.gurney) lines += "  " + gurneyLine(*zone.gurney, units);
  }
  return lines;
}

// With zones or measured fragments, the real fragments the hazardous flown
// ones stand for, as the report's map key says it: ": about 1 446 of the
// 7 800 real ones". A zone's hazardous ones weigh its weight each; measured
// fragments are weighed in their cells, so those beyond the rings are left
// out, and said to be.
std::string realHazardous(const FieldDescription& d, const FieldTally& tally, const CriterionFigures& c) {
  if (d.zones.empty() && d.measured.empty()) return "";
  double real = 0;
  bool partial = false;
  if (!d.zones.empty()) {
    for (std::size_t z = 0; z < d.zones.size(); ++z)
      real += static_cast<double>(tally.zones[z].hazards[c.index].hazardous) * d.zones[z].weight();
  } else if (d.weighted()) {
    WeightSum sum = 0;
    for (const WeightSum cell : c.tally.cellWeight) sum += cell;
    real = d.weights.fragments(sum);
    partial = c.tally.beyondRings > 0;
  } else {
    real = static_cast<double>(c.tally.hazardous) * d.weight();
  }
  return ": about " + groupedText(std::nearbyint(real)) + " of the " + groupedText(std::nearbyint(d.fragmentsReal)) +
         " real ones" + (partial ? " (those within the rings)" : "");
}

// "HFD people: 340 m, 95 % interval 330 to 350 m (≥ 79 J, one per 55.7 m²)"
std::string criterionLines(const SummarySource& source, const CriterionFigures& c, Units units) {
  const HazardCriterion& criterion = c.criterion;
  const HazardDistance& hfd = c.byCell;
  const std::string name = source.description.hazardsListed ? " " + terminalText(criterion.name) + ":" : "";
  std::string lines = "HFD" + name + " " + lengthText(hfd.distance, units) + ", 95 % interval " +
                      lengthNumber(hfd.low, units) + " to " + lengthText(hfd.high, units) + " (≥ " +
                      energyText(criterion.energyJ, units) + ", one per " + areaText(criterion.areaM2, units) + ")\n";
  if (hfd.set) {
    const FieldDescription& d = source.description;
    lines += "  set by ring " + lengthNumber(innerRadius(d, hfd.ring), units) + " to " +
             lengthText(outerRadius(d, hfd.ring), units);
    if (d.sectors > 1)
      lines += ", sector " + std::to_string(hfd.sector) + " (" + shortestText(sectorEdge(d, hfd.sector)) + " to " +
               shortestText(sectorEdge(d, hfd.sector + 1)) + "°)";
    lines += ": " + counted(hfd.hazardousFlown, "hazardous fragment", "hazardous fragments") + " flown there\n";
  } else {
    lines += "  no cell reaches the limit\n";
  }
  return lines + "  " + counted(c.tally.hazardous, "hazardous fragment", "hazardous fragments") + " placed" +
         realHazardous(source.description, source.tally, c) + "\n";
}

std::string percent(double p) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2g %%", 100 * p);
  return text;
}

// "  a standing person's chance of being struck falls below 1 % beyond 40 m, …"
std::string riskLine(const SummarySource& source, const CriterionFigures& c, Units units) {
  std::string line = "  a standing person's chance of being struck falls below";
  const char* separator = " ";
  for (const RiskRing& ring : riskRings(source.description, source.tally, c.index)) {
    double worst = 0;
    for (const double d : ring.distance) worst = std::max(worst, d);
    line += separator + percent(ring.level) + " beyond " + lengthText(worst, units);
    separator = ", ";
  }
  return line + " (the worst sector)\n";
}

// The place where one person is likeliest struck, and those the rings do not reach.
std::string worstPlaceLines(const SummarySource& source, const CriterionFigures& c, Units units) {
  const FieldDescription& d = source.description;
  PoissonCache cache;
  const Exposure* worst = nullptr;
  PlaceRisk worstRisk;
  std::size_t beyond = 0;
  for (const Exposure& place : d.exposures) {
    const PlaceRisk risk = placeRisk(d, source.tally, c.index, place, cache);
    if (!risk.inRings) ++beyond;
    else if (!worst || risk.p > worstRisk.p) worst = &place, worstRisk = risk;
  }
  std::string lines;
  if (worst) {
    char people[64];
    std::snprintf(people, sizeof people, "%.2g", worstRisk.expected);
    lines += "  worst place: " + terminalText(worst->name) + ", " + lengthText(worst->distance, units) + " at " +
             shortestText(std::round(worst->bearingDeg * 10) / 10) + "°: a person there struck with " +
             percent(worstRisk.p) + " (95 % " + percent(worstRisk.pLow) + " to " + percent(worstRisk.pHigh) + "), " +
             people + " of " + shortestText(worst->people) + " expected struck\n";
  }
  if (beyond > 0)
    lines += "  " + counted(beyond, "place lies", "places lie") + " beyond the rings (" + lengthText(d.rings.to, units) +
             "): no figure for " + (beyond == 1 ? "it" : "them") + "\n";
  return lines;
}

}  // namespace

std::string summaryText(const SummarySource& source, Units units) {
  std::string text = fragmentsLine(source.tally.counts, source.description);
  text += zoneLines(source.description, source.tally, units);
  if (source.description.machDrag) text += dragLine(*source.description.machDrag);
  if (source.description.gurney) text += gurneyLine(*source.description.gurney, units);
  for (const CriterionFigures& criterion : source.criteria) {
    text += criterionLines(source, criterion, units);
    if (!source.description.exposures.empty())
      text += riskLine(source, criterion, units) + worstPlaceLines(source, criterion, units);
  }
  if (source.tally.hasMaxDistance)
    text += "farthest placed fragment: " + lengthText(source.tally.maxDistance, units) + "\n";
  for (const std::string& warning : summaryWarnings(source)) text += "warning: " + terminalText(warning) + "\n";
  return text;
}

}  // namespace fragtraj::field

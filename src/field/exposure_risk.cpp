// A place's chance of being struck is read from its own cell alone: the
// cells are the field's resolution, and the interval comes from the cell's
// flown count as the density's does.
#include "field/exposure_risk.h"

#include <cmath>

namespace fragtraj::field {

// Turns the hazardous density of cells into chances of being struck, for single places and for
// risk distances by sector. Both go through cellDensity and then hitProbability: placeRisk asks
// for the one cell a place lies in, while riskRings walks the cells from the outside in. The two
// JSON writers call these for one criterion. hitProbability uses expm1 because 1 − exp(−x) loses
// its digits when x is small; a density of 0.002 on 0.5 m² gives about 0.0009995.
double hitProbability(double density, double areaM2) { return -std::expm1(-density * areaM2); }

PlaceRisk placeRisk(const FieldDescription& description, const FieldTally& tally, std::size_t criterion,
                    const Exposure& place, PoissonCache& cache) {
  PlaceRisk risk;
  risk.cell = cellOf(description, place.distance, place.bearingDeg);
  risk.inRings = risk.cell.ring < description.rings.count;
  // The chances keep their zeros here, so a caller must look at inRings to tell a place without
  // data from one without risk.
  if (!risk.inRings) return risk;
  risk.density = cellDensity(description, tally, criterion, risk.cell, cache);
  risk.p = hitProbability(risk.density.value, place.areaM2);
  // The chance rises with the density, so the ends of the density's interval become the ends of
  // the chance's.
  risk.pLow = hitProbability(risk.density.low, place.areaM2);
  risk.pHigh = hitProbability(risk.density.high, place.areaM2);
  // An expected number needs no independence between the people: 20 people at a chance of 0.01
  // give 0.2.
  risk.expected = place.people * risk.p;
  risk.expectedLow = place.people * risk.pLow;
  risk.expectedHigh = place.people * risk.pHigh;
  return risk;
}

std::vector<RiskRing> riskRings(const FieldDescription& description, const FieldTally& tally, std::size_t criterion) {
  const std::size_t sectors = description.sectors;
  std::vector<RiskRing> rings;
  // The starting 0 means that no ring reaches the level, and it also tells mark that the sector is
  // still open.
  for (const double level : riskLevels)
    rings.push_back({level, std::vector<double>(sectors, 0), std::vector<double>(sectors, 0),
                     std::vector<double>(sectors, 0)});
  PoissonCache cache;
  // Inwards from the last ring: the first cell at a level sets that sector's distance.
  for (std::size_t ring = description.rings.count; ring-- > 0;) {
    const double outer = outerRadius(description, ring);
    for (std::size_t s = 0; s < sectors; ++s) {
      const CellDensity d = cellDensity(description, tally, criterion, {ring, s}, cache);
      for (RiskRing& r : rings) {
        // Sets a sector's distance once, since a ring further in finds it no longer 0. With outer
        // radii of 300, 200 and 100 m and only the inner two at the level, 200 stays.
        const auto mark = [&](std::vector<double>& distances, double density) {
          if (distances[s] == 0 && hitProbability(density, standingPersonAreaM2) >= r.level) distances[s] = outer;
        };
        mark(r.distance, d.value);
        mark(r.low, d.low);
        mark(r.high, d.high);
      }
    }
  }
  return rings;
}

namespace {

using Json = nlohmann::ordered_json;

// Null keeps a value that does not exist apart from a real 0. VALUE is evaluated even when GIVEN
// is false, which is why the optional position is tested again inside the argument.
Json orNull(bool given, double value) { return given ? Json(value) : Json(nullptr); }

}  // namespace

// A place beyond the rings stays in the list, with in_rings false and null for the chances, so the
// output has one element per place in the description's order.
Json exposuresJson(const FieldDescription& description, const FieldTally& tally, std::size_t criterion) {
  Json list = Json::array();
  PoissonCache cache;
  for (const Exposure& place : description.exposures) {
    const PlaceRisk risk = placeRisk(description, tally, criterion, place, cache);
    const bool in = risk.inRings;
    Json j{{"name", place.name},
           {"latitude", orNull(place.position.has_value(), place.position ? place.position->latitude : 0)},
           {"longitude", orNull(place.position.has_value(), place.position ? place.position->longitude : 0)},
           {"east", place.east},
           {"north", place.north},
           {"distance", place.distance},
           {"bearing", place.bearingDeg},
           {"area_m2", place.areaM2},
           {"people", place.people},
           {"in_rings", in},
           {"ring_inner", orNull(in, innerRadius(description, risk.cell.ring))},
           {"ring_outer", orNull(in, in ? outerRadius(description, risk.cell.ring) : 0)},
           {"sector", in ? Json(risk.cell.sector) : Json(nullptr)},
           {"hazardous_flown", in ? Json(risk.density.hazardousFlown) : Json(nullptr)},
           {"hazardous_density", orNull(in, risk.density.value)},
           {"density_low", orNull(in, risk.density.low)},
           {"density_high", orNull(in, risk.density.high)},
           {"p_struck", orNull(in, risk.p)},
           {"p_struck_low", orNull(in, risk.pLow)},
           {"p_struck_high", orNull(in, risk.pHigh)},
           {"expected_struck", orNull(in, risk.expected)},
           {"expected_struck_low", orNull(in, risk.expectedLow)},
           {"expected_struck_high", orNull(in, risk.expectedHigh)}};
    list.push_back(j);
  }
  return list;
}

Json riskRingsJson(const FieldDescription& description, const FieldTally& tally, std::size_t criterion) {
  Json levels = Json::array();
  for (const RiskRing& ring : riskRings(description, tally, criterion)) {
    Json bySector = Json::array();
    double worst = 0;
    for (std::size_t s = 0; s < description.sectors; ++s) {
      bySector.push_back(Json{{"sector", s},
                              {"bearing_from", sectorEdge(description, s)},
                              {"bearing_to", sectorEdge(description, s + 1)},
                              {"distance", ring.distance[s]},
                              {"low", ring.low[s]},
                              {"high", ring.high[s]}});
      // The level's single distance is the largest over the sectors, taken from the density itself
      // and not from the high end of its interval.
      worst = std::max(worst, ring.distance[s]);
    }
    levels.push_back(Json{{"p_struck", ring.level}, {"distance", worst}, {"by_sector", bySector}});
  }
  return Json{{"area_m2", standingPersonAreaM2}, {"levels", levels}};
}

}  // namespace fragtraj::field

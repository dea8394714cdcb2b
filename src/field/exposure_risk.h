// The risk to people near the source: the chance that a person at a place is
// struck by a hazardous fragment, from the hazardous density of the cell the
// place stands in, and the distances beyond which that chance stays small.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include <nlohmann/json.hpp>

#include "field/exposures.h"
#include "field/field_description.h"
#include "field/field_summary.h"
#include "field/field_tally.h"

namespace fragtraj::field {

// Hazardous fragments fall on a place as a Poisson stream of DENSITY per m²:
// one presenting AREA m² is struck at least once with 1 − e^(−density·area).
double hitProbability(double density, double areaM2);

struct PlaceRisk {
  bool inRings = false;  // beyond rings.to no cell says what falls there
  CellIndex cell;
  CellDensity density;                   // of the place's cell
  double p = 0, pLow = 0, pHigh = 0;     // one person struck, with the 95 % interval
  double expected = 0, expectedLow = 0, expectedHigh = 0;  // people struck
};

PlaceRisk placeRisk(const FieldDescription& description, const FieldTally& tally, std::size_t criterion,
                    const Exposure& place, PoissonCache& cache);

// The chances of being struck the risk rings are drawn for.
inline constexpr std::array<double, 3> riskLevels{0.01, 0.001, 0.0001};

// Per sector, the outer radius of the outermost ring where a standing person
// is struck with at least LEVEL (0 where no ring is), from the density and
// from its interval's ends: beyond it the chance stays below LEVEL.
struct RiskRing {
  double level = 0;
  std::vector<double> distance, low, high;  // by sector
};
std::vector<RiskRing> riskRings(const FieldDescription& description, const FieldTally& tally, std::size_t criterion);

// summary.json's "exposures" and "risk_rings" for criterion CRITERION.
nlohmann::ordered_json exposuresJson(const FieldDescription& description, const FieldTally& tally,
                                     std::size_t criterion);
nlohmann::ordered_json riskRingsJson(const FieldDescription& description, const FieldTally& tally,
                                     std::size_t criterion);

}  // namespace fragtraj::field

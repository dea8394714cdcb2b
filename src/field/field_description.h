// A field description: the entries shared by every fragment, the
// distributions drawn per fragment, the wind, the counts and the bins;
// parsed from JSON with one error line naming the key path of any fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "field/distributions.h"
#include "field/exposures.h"
#include "field/fragment_sources.h"
#include "field/fragment_weights.h"
#include "field/gurney.h"
#include "flight/flight_choice.h"
#include "flight/mach_drag_table.h"
#include "flight/path_integration.h"
#include "geo/geodesy.h"
#include "model/entries.h"

namespace fragtraj::field {

// A fault in a description: WHAT() is "key.path: what is wrong".
class FieldDescriptionError : public std::runtime_error {
 public:
  FieldDescriptionError(const std::string& path, const std::string& message)
      : std::runtime_error(path.empty() ? message : path + ": " + message) {}
};

struct RingBins {
  double width = 0;       // m
  double to = 0;          // outer radius of the last ring, m
  std::size_t count = 0;  // rings; the last may be narrower than WIDTH
};

// A fragment is hazardous when it lands with at least this kinetic energy (58 ft·lb).
inline constexpr double hazardousEnergyJ = 79;
// ... and a place is unsafe while more than one falls per this area (600 ft²).
inline constexpr double hazardAreaM2 = 55.7;

// What counts as hazardous, and where too many such fragments fall.
struct HazardCriterion {
  std::string name;  // as the "hazards" list names it; empty for the one of "hazard"
  double energyJ = hazardousEnergyJ;
  double areaM2 = hazardAreaM2;

  double limitPerM2() const { return 1 / areaM2; }
  bool operator==(const HazardCriterion&) const = default;
};

// A "hazards" list holds at most this many criteria.
inline constexpr std::size_t maxHazards = 16;

// Where the source stands on the Earth, for the map. The description's
// bearings (azimuths, wind, sectors) are from true north, or from the north
// of a projected grid turned by the grid's convergence at the site.
struct Site {
  geo::LonLat position;
  std::string grid;       // the projected CRS the bearings are on; empty: true north
  double gridNorthDeg = 0;  // the true azimuth of the description's north

  double trueAzimuth(double bearingDeg) const { return bearingDeg + gridNorthDeg; }
};

struct FieldDescription {
  // The typed entries shared by all fragments, as singles; the angle, speed,
  // mass, form coefficient and both winds are replaced per fragment.
  EntryValues entries{};
  // How each fragment is flown: accurately unless the description asks for
  // the calculator's run, which is kept for comparisons with earlier fields.
  Flight flight = Flight::accurate;
  // The accurate flight's drag factor by Mach number; none: the drag law as it stands.
  std::shared_ptr<const flight::MachDragTable> machDrag;
  double rtol = flight::defaultRtol;  // the accurate flight's relative tolerance
  Distribution mass, speed, elevation, azimuth, formCoefficient;
  std::optional<GurneySpeed> gurney;  // given: SPEED is the speed it gave (with its spread)
  double windSpeed = 0;          // m/s
  double windFromDeg = 0;        // where the wind blows from, degrees clockwise from north
  double fragmentsReal = 0;      // thrown by the real source
  std::uint64_t fragmentsFlown = 0;
  std::uint64_t seed = 0;
  RingBins rings;
  unsigned sectors = 1;          // equal sectors, the first starting at north
  double rangeBin = 1;           // m: resolution of the distance percentiles
  std::vector<HazardCriterion> hazards{HazardCriterion{}};  // one at least
  bool hazardsListed = false;    // given as "hazards": the outputs name each criterion
  std::optional<Site> site;      // given: the rings are drawn on a map too
  std::vector<Exposure> exposures;  // the places whose risk is asked
  // Given: the field is these zones, each drawn from its own distributions
  // (the top level's mass, speed, elevation and azimuth are not drawn).
  std::vector<Zone> zones;
  // Given: the field is these fragments, flown as measured, one index a row.
  std::vector<MeasuredFragment> measured;
  // What each flown fragment weighs; uniform without zones and measured fragments.
  FragmentWeights weights;
  nlohmann::json json;           // as given, for the partial results
  std::string hash;              // of the canonical description, 16 hex digits

  // Real fragments per flown one: every fragment's weight, or with zones or
  // measured fragments their mean.
  double weight() const { return fragmentsReal / static_cast<double>(fragmentsFlown); }
  bool weighted() const { return !weights.uniform(); }
  // The zone fragment INDEX is thrown into (zones given).
  std::size_t zoneOf(std::uint64_t index) const;
};

// The entries the field's distributions and wind set for each fragment;
// a description may not give them as shared entries.
bool entrySetPerFragment(std::size_t entry);

// The shared entries a description may leave out, with the texts used then:
// the calculator's typical case on a standard day.
extern const std::array<const char*, entryCount> defaultEntryTexts;

// VALUE as a whole number from LEAST to MOST, a whole written with a fraction
// or an exponent (1e5, 3.0) included; throws FieldDescriptionError naming PATH.
std::uint64_t wholeNumber(const nlohmann::json& value, const std::string& path, std::uint64_t least,
                          std::uint64_t most);

// Throws FieldDescriptionError for the first fault found.
FieldDescription parseFieldDescription(const nlohmann::json& given);

// The largest description a field reads: room for its most measured
// fragments (or places) given in place, as a file of them becomes.
inline constexpr std::size_t maxDescriptionBytes = std::size_t{32} << 20;

// The JSON of a description's TEXT; throws FieldDescriptionError for text that is not
// JSON (with its line and column), nested or wide past the JSON limits, with a
// number out of range, or with a key given twice in one object, which JSON
// readers would otherwise settle silently for the last.
nlohmann::json readDescription(const std::string& text);

}  // namespace fragtraj::field

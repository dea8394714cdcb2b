// Where a field's fragments come from besides its one set of distributions:
// zones, each with its own count and distributions, or measured fragments,
// each flown as recovered. Both weight each flown fragment by the real
// fragments it stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "field/distributions.h"
#include "field/gurney.h"
#include "flight/flight_choice.h"
#include "flight/mach_drag_table.h"

namespace fragtraj::field {

// A description holds at most this many zones and measured fragments.
inline constexpr std::size_t maxZones = 360;
inline constexpr std::size_t maxMeasuredFragments = 100000;
// A measured fragment stands for at most this many real ones.
inline constexpr double mostMeasuredWeight = 1e9;

// A solid angle of directions: an elevation band and an azimuth sector, degrees.
struct Band {
  double elevationFrom = 0, elevationTo = 0;
  double azimuthFrom = 0, azimuthTo = 360;
};

// Fragments thrown into one band, drawn from their own distributions.
struct Zone {
  std::string name;  // may be empty
  Band band;
  Distribution mass, speed, formCoefficient;
  std::optional<GurneySpeed> gurney;
  std::shared_ptr<const flight::MachDragTable> machDrag;  // none: the drag law as it stands
  double fragmentsReal = 0;
  std::uint64_t fragmentsFlown = 0;
  std::uint64_t first = 0;  // the index of its first fragment in the field

  double weight() const { return fragmentsReal / static_cast<double>(fragmentsFlown); }
  // Elevation over the band's solid angle, azimuth uniform across its sector.
  Distribution elevation() const { return Isotropic{band.elevationFrom, band.elevationTo}; }
  Distribution azimuth() const { return Uniform{band.azimuthFrom, band.azimuthTo}; }
};

// One recovered fragment; what it lacks is drawn from the description's distributions.
struct MeasuredFragment {
  double mass = 0, speed = 0, elevation = 0;  // kg, m/s, degrees
  std::optional<double> azimuth, formCoefficient;
  double weight = 1;  // real fragments it stands for
};

// What the zones may take from the description's top level when they leave it out.
struct ZoneDefaults {
  const nlohmann::json* mass = nullptr;
  const nlohmann::json* speed = nullptr;
  const nlohmann::json* formCoefficient = nullptr;
  const nlohmann::json* drag = nullptr;
  const nlohmann::json* fragmentsFlown = nullptr;  // the field's total
  Flight flight = Flight::accurate;
};

// "zones": [{"name", "elevation": [from, to], "azimuth": [from, to],
// "fragments_real", "fragments_flown", "mass", "speed", "form_coefficient",
// "drag"}, …], in index order with their first indices set. Two zones may
// share no direction. Throws FieldDescriptionError naming the key.
std::vector<Zone> readZones(const nlohmann::json& list, const ZoneDefaults& defaults);

// The measured fragments' columns, as the rows of "fragments" and a CSV file name them.
inline constexpr const char* measuredColumns[] = {"mass", "speed", "elevation", "azimuth", "form_coefficient",
                                                  "weight"};

// One row {"mass", "speed", "elevation", "azimuth", "form_coefficient", "weight"}.
MeasuredFragment readMeasuredFragment(const nlohmann::json& row, const std::string& path);
// "fragments": [row, …]; throws FieldDescriptionError naming the key.
std::vector<MeasuredFragment> readMeasuredFragments(const nlohmann::json& list);

// The rows of a CSV file with a header naming the columns (mass, speed and
// elevation required; others passed over), each row checked, as "fragments"
// takes them: an empty cell of an optional column is no value. Throws
// FieldDescriptionError "SHOWN line N: column: what is wrong".
nlohmann::json measuredFragmentsCsv(const std::string& path, const std::string& shown);

// Whether two bands share directions (more than an edge).
bool bandsOverlap(const Band& a, const Band& b);

}  // namespace fragtraj::field

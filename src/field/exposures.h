// The places where people stand near a source: read from a description's
// "exposures", each where it stands relative to the source.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "geo/geodesy.h"

namespace fragtraj::field {

struct Site;

// The area a standing person presents to fragments falling on them, m².
inline constexpr double standingPersonAreaM2 = 0.58;

// A description lists at most this many places.
inline constexpr std::size_t maxExposures = 10000;

struct Exposure {
  std::string name;
  std::optional<geo::LonLat> position;  // as given by latitude and longitude
  double east = 0, north = 0;  // m from the source, on the description's bearings
  double distance = 0;         // m
  double bearingDeg = 0;       // [0, 360), as the sectors are reckoned
  double areaM2 = standingPersonAreaM2;  // presented by one person
  double people = 1;                     // standing there
};

// "exposures": [{"name", "east"/"north" or "latitude"/"longitude" (with a
// SITE), "area", "people"}, …]. Throws FieldDescriptionError naming the key.
std::vector<Exposure> readExposures(const nlohmann::json& list, const std::optional<Site>& site);

}  // namespace fragtraj::field

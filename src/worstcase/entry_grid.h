// A grid over entries (mass and speed, say): each axis NAME=FROM:TO:COUNT with
// COUNT values from FROM to TO, evenly or (":log") geometrically spaced; the
// grid is every combination, the first axis varying slowest. No I/O here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/entries.h"

namespace fragtraj {

struct GridAxis {
  std::size_t entry = 0;  // entryIndex of the entry it sets
  float from = 0;
  float to = 0;
  std::size_t count = 1;
  bool logarithmic = false;

  // Value I of COUNT: FROM and TO exactly as read, those between worked out
  // in double and rounded to single once.
  float value(std::size_t i) const;
};

// "NAME=FROM:TO:COUNT" or "NAME=FROM:TO:COUNT:log"; nullopt with ERROR set
// (one line naming what is wrong) for anything else.
std::optional<GridAxis> parseGridAxis(std::string_view text, std::string& error);

// The grid axes of a maximum-range table, NAME=FROM:TO:COUNT[:log] each; any
// entry but the angle, at most 10^9 points. Nullopt with ERROR set otherwise.
std::optional<std::vector<GridAxis>> parseMaxRangeGrid(const std::vector<std::string>& texts,
                                                       std::string& error);

// The number of grid points; 1 for no axes.
std::size_t gridPointCount(const std::vector<GridAxis>& axes);

// BASE with the entries of grid point INDEX (0 <= INDEX < gridPointCount) set.
EntryValues gridPoint(const EntryValues& base, const std::vector<GridAxis>& axes,
                      std::size_t index);

}  // namespace fragtraj

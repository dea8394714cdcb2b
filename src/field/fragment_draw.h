// One fragment's drawn values and its fourteen entries. Its random words are
// Philox4x32-10 of (key = seed, counter = fragment index and quantity), so a
// fragment's draws depend on nothing else: not on threads, shards or order.
#pragma once

#include <cstdint>

#include "field/field_description.h"
#include "model/entries.h"

namespace fragtraj::field {

// Each quantity has its own counter, so changing one distribution leaves
// every other quantity's draws as they were.
enum class DrawnQuantity : std::uint32_t { mass = 0, speed, elevation, azimuth, formCoefficient };

// ATTEMPT is the counter's last word: 0 for the first draw of a quantity, 1,
// 2, ... for the draws that replace one at or below zero.
RandomWords fragmentWords(std::uint64_t seed, std::uint64_t index, DrawnQuantity quantity,
                          std::uint32_t attempt = 0);

// The wind as the model takes it for a fragment flying towards AZIMUTH.
struct WindComponents {
  double range = 0;  // along the line of fire: positive is a tail wind
  double cross = 0;  // across it: positive blows towards the right of the line of fire
};

// WIND FROM is where the wind comes from (as weather reports give it); it
// blows towards the opposite bearing. Bearings in degrees clockwise from north.
WindComponents windFor(double speed, double windFromDeg, double azimuthDeg);

struct FragmentDraw {
  std::uint64_t index = 0;
  EntryValues entries{};  // the drawn doubles rounded to the nearest single
  double azimuthDeg = 0;  // bearing of the line of fire
  std::uint32_t drawnAgain = 0;  // draws replaced because they fell at or below zero
};

// Speed, mass and form coefficient are positive: a normal for one of them is
// truncated at zero by drawing again, from the next counter word, until the
// value (as the single flown) is above zero. The description asks for a
// positive mean, so fewer than one draw in two is replaced.
FragmentDraw drawFragment(const FieldDescription& description, std::uint64_t index);

}  // namespace fragtraj::field

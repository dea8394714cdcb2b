// Philox from Random123 turns (seed, index, quantity) into random words; the
// distributions turn those into values; the values go into the entries.
#include "field/fragment_draw.h"

#include <Random123/philox.h>

#include <cmath>
#include <numbers>
#include <variant>

namespace fragtraj::field {

// The words are a pure function of the four arguments, with no generator state kept, so
// drawFragment may ask for its quantities in whatever order suits it.
RandomWords fragmentWords(std::uint64_t seed, std::uint64_t index, DrawnQuantity quantity,
                          std::uint32_t attempt) {
  using Philox = r123::Philox4x32;
  // Both halves of the seed go into the key, low half first: seed 0x100000002 gives {2, 1}.
  const Philox::key_type key{{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)}};
  // Index, quantity and attempt have counter words of their own, so two different draws under one
  // seed never share a counter. Changing this layout changes the fragments a given seed yields.
  const Philox::ctr_type counter{{static_cast<std::uint32_t>(index),
                                  static_cast<std::uint32_t>(index >> 32),
                                  static_cast<std::uint32_t>(quantity), attempt}};
  const Philox::ctr_type out = Philox{}(counter, key);
  // Widened to 64 bits before the shift, since shifting a 32-bit value by 32 is undefined.
  return {(std::uint64_t{out[1]} << 32) | out[0], (std::uint64_t{out[3]} << 32) | out[2]};
}

// The angle needs no reduction to one turn, as sine and cosine are periodic. A wind of 5 from 270°
// with fire towards 90° gives 360°, so range 5 and cross about 0; from 0° it gives 90°, so cross
// 5.
WindComponents windFor(double speed, double windFromDeg, double azimuthDeg) {
  constexpr double degree = std::numbers::pi / 180;
  // Bearing the wind blows towards, relative to the line of fire.
  const double relative = (windFromDeg + 180 - azimuthDeg) * degree;
  // + 0.0 turns the -0 of a calm into +0, so a calm is written as 0.
  return {speed * std::cos(relative) + 0.0, speed * std::sin(relative) + 0.0};
}

namespace {

float single(double value) { return static_cast<float>(value); }  // round to nearest

// The lookup is dereferenced unchecked, so NAME must be one that entryIndex knows.
std::size_t entry(std::string_view name) { return *entryIndex(name); }

}  // namespace

FragmentDraw drawFragment(const FieldDescription& description, std::uint64_t index) {
  FragmentDraw fragment;
  const auto draw = [&](const Distribution& d, DrawnQuantity q) {
    return sample(d, fragmentWords(description.seed, index, q));
  };
  // The sign is tested after rounding to single, because a tiny positive double such as 1e-50
  // becomes 0 there.
  const auto drawPositive = [&](const Distribution& d, DrawnQuantity q) {
    float value = single(draw(d, q));
    if (!std::holds_alternative<Normal>(d)) return value;
    // Attempt 0 is already spent, so redraws start at 1. Draws of −0.2, 0 and 1.3 return 1.3 and
    // add 2 to drawnAgain. Written as !(value > 0), the test also rejects a NaN.
    for (std::uint32_t attempt = 1; !(value > 0); ++attempt, ++fragment.drawnAgain)
      value = single(sample(d, fragmentWords(description.seed, index, q, attempt)));
    return value;
  };
  fragment.index = index;
  // Entries not overwritten below keep the description's values.
  fragment.entries = description.entries;
  fragment.azimuthDeg = draw(description.azimuth, DrawnQuantity::azimuth);
  fragment.entries[entry("mass")] = drawPositive(description.mass, DrawnQuantity::mass);
  fragment.entries[entry("speed")] = drawPositive(description.speed, DrawnQuantity::speed);
  fragment.entries[entry("angle")] = single(draw(description.elevation, DrawnQuantity::elevation));
  fragment.entries[entry("form_coefficient")] =
      drawPositive(description.formCoefficient, DrawnQuantity::formCoefficient);
  // Needs the azimuth drawn above, since the wind is split along this fragment's own line of fire.
  const WindComponents wind = windFor(description.windSpeed, description.windFromDeg, fragment.azimuthDeg);
  fragment.entries[entry("range_wind")] = single(wind.range);
  fragment.entries[entry("cross_wind")] = single(wind.cross);
  return fragment;
}

}  // namespace fragtraj::field

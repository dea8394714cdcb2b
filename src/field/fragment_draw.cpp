// Philox from Random123 turns (seed, index, quantity) into random words; the
// distributions turn those into values; the values go into the entries.
#include "field/fragment_draw.h"

#include <Random123/philox.h>

#include <cmath>
#include <numbers>
#include <variant>

#include "base/text_digest.h"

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

// The distributions one fragment is drawn from: the description's, or its zone's.
struct Laws {
  const Distribution &mass, &speed, &elevation, &azimuth, &formCoefficient;
};

// Fragment INDEX of a field whose draws are keyed by KEY, counted by COUNTER.
class Drawer {
 public:
  Drawer(std::uint64_t key, std::uint64_t counter, FragmentDraw& fragment)
      : key_(key), counter_(counter), fragment_(fragment) {}

  double draw(const Distribution& d, DrawnQuantity q) const { return sample(d, fragmentWords(key_, counter_, q)); }

  float drawPositive(const Distribution& d, DrawnQuantity q) const {
    float value = single(draw(d, q));
    if (!std::holds_alternative<Normal>(d)) return value;
    for (std::uint32_t attempt = 1; !(value > 0); ++attempt, ++fragment_.drawnAgain)
      value = single(sample(d, fragmentWords(key_, counter_, q, attempt)));
    return value;
  }

 private:
  std::uint64_t key_, counter_;
  FragmentDraw& fragment_;
};

void setWind(const FieldDescription& description, FragmentDraw& fragment) {
  const WindComponents wind = windFor(description.windSpeed, description.windFromDeg, fragment.azimuthDeg);
  fragment.entries[entry("range_wind")] = single(wind.range);
  fragment.entries[entry("cross_wind")] = single(wind.cross);
}

void drawFrom(const Laws& laws, const Drawer& drawer, FragmentDraw& fragment) {
  fragment.azimuthDeg = drawer.draw(laws.azimuth, DrawnQuantity::azimuth);
  fragment.entries[entry("mass")] = drawer.drawPositive(laws.mass, DrawnQuantity::mass);
  fragment.entries[entry("speed")] = drawer.drawPositive(laws.speed, DrawnQuantity::speed);
  fragment.entries[entry("angle")] = single(drawer.draw(laws.elevation, DrawnQuantity::elevation));
  fragment.entries[entry("form_coefficient")] = drawer.drawPositive(laws.formCoefficient, DrawnQuantity::formCoefficient);
}

// A zone's draws are keyed by the seed and its band alone, so the zone flown
// alone, or with others, throws the very same fragments.
std::uint64_t zoneKey(std::uint64_t seed, const Band& band) {
  const double edges[] = {band.elevationFrom, band.elevationTo, band.azimuthFrom, band.azimuthTo};
  const std::uint64_t tag = fnv1a64(std::string_view(reinterpret_cast<const char*>(edges), sizeof edges));
  return fragmentWords(seed, tag, static_cast<DrawnQuantity>(0xffffffffU)).first;
}

// A measured fragment as it stands; its azimuth and form coefficient drawn when it has none.
void drawMeasured(const FieldDescription& description, const Drawer& drawer, FragmentDraw& fragment) {
  const MeasuredFragment& measured = description.measured[fragment.index];
  fragment.azimuthDeg = measured.azimuth ? *measured.azimuth : drawer.draw(description.azimuth, DrawnQuantity::azimuth);
  fragment.entries[entry("mass")] = single(measured.mass);
  fragment.entries[entry("speed")] = single(measured.speed);
  fragment.entries[entry("angle")] = single(measured.elevation);
  fragment.entries[entry("form_coefficient")] =
      measured.formCoefficient ? single(*measured.formCoefficient)
                               : drawer.drawPositive(description.formCoefficient, DrawnQuantity::formCoefficient);
}

}  // namespace

FragmentDraw drawFragment(const FieldDescription& description, std::uint64_t index) {
  FragmentDraw fragment;
  fragment.index = index;
  fragment.entries = description.entries;
  if (!description.measured.empty()) {
    drawMeasured(description, Drawer(description.seed, index, fragment), fragment);
  } else if (!description.zones.empty()) {
    const Zone& zone = description.zones[description.zoneOf(index)];
    const Distribution elevation = zone.elevation(), azimuth = zone.azimuth();
    drawFrom({zone.mass, zone.speed, elevation, azimuth, zone.formCoefficient},
             Drawer(zoneKey(description.seed, zone.band), index - zone.first, fragment), fragment);
  } else {
    drawFrom({description.mass, description.speed, description.elevation, description.azimuth,
              description.formCoefficient},
             Drawer(description.seed, index, fragment), fragment);
  }
  setWind(description, fragment);
  return fragment;
}

}  // namespace fragtraj::field

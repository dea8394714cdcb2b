// The description's warnings, from the one list of what a real case holds.
#include "field/description_warnings.h"

#include <type_traits>

#include "model/entry_warnings.h"

namespace fragtraj::field {

// Reduces each drawn quantity to one representative number, writes mass, speed and form
// coefficient into a copy of the shared entries and runs the entry checks on that copy.
// descriptionWarnings takes the numbers from the measured fragments if there are any, else from
// the description's own distributions when it has no zones, else from each zone in turn. warnAt
// then labels each warning by whether it concerns a drawn quantity or a shared entry.
double middleOf(const Distribution& distribution) {
  return std::visit(
      [](const auto& d) -> double {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, Fixed>) return d.value;
        else if constexpr (std::is_same_v<D, Mott>) return 2 * d.mu;
        else if constexpr (std::is_same_v<D, Lognormal>) return d.median;
        else if constexpr (std::is_same_v<D, Normal>) return d.mean;
        else if constexpr (std::is_same_v<D, Uniform> || std::is_same_v<D, Isotropic>)
          return (d.from + d.to) / 2;
        else {
          // Each bin's midpoint weighs by its count: bins 0 to 2 with count 3 and 2 to 6 with
          // count 1 give (1·3 + 4·1)/4 = 1.75. A total of 0 gives 0 instead of a division by zero.
          double weighted = 0;
          for (const Bin& bin : d.bins) weighted += (bin.from + bin.to) / 2 * static_cast<double>(bin.count);
          return d.total > 0 ? weighted / static_cast<double>(d.total) : 0;
        }
      },
      distribution);
}

namespace {

struct Middles {
  double mass, speed, formCoefficient;
};

// The warnings of a typical fragment of these middles; PREFIX names its zone.
// ENTRIES_TOO: also the shared entries' warnings (given once, however many zones).
void warnAt(const FieldDescription& description, const Middles& middles, const std::string& prefix, bool entriesToo,
            std::vector<std::string>& warnings) {
  // The names serve twice, to find the entry to overwrite and to recognise a warning's kind, so
  // they must be spelt as the entries are.
  const struct Drawn {
    const char* entry;
    double middle;
  } drawn[] = {{"mass", middles.mass}, {"speed", middles.speed}, {"form_coefficient", middles.formCoefficient}};
  EntryValues entries = description.entries;
  for (const Drawn& d : drawn) entries[*entryIndex(d.entry)] = static_cast<float>(d.middle);
  const EntryWarnings found = entryWarnings(entries);
  for (const EntryWarning& w : found.all()) {
    bool isDrawn = false;
    for (const Drawn& d : drawn) isDrawn = isDrawn || w.kind == d.entry;
    if (!isDrawn && !entriesToo) continue;
    warnings.push_back(isDrawn ? prefix + std::string(w.kind) + " at its distribution's middle: " + w.text
                               : "entries: " + w.text);
  }
}

}  // namespace

std::vector<std::string> descriptionWarnings(const FieldDescription& description) {
  std::vector<std::string> warnings;
  if (!description.measured.empty()) {
    // The measured fragments' means stand for the middles.
    Middles mean{0, 0, 0};
    const double formMiddle = middleOf(description.formCoefficient);
    for (const MeasuredFragment& f : description.measured) {
      mean.mass += f.mass;
      mean.speed += f.speed;
      // A fragment without its own form coefficient counts with the distribution's middle, so one
      // count n divides all three sums: 1.2 given and one left out with middle 0.8 give 1.0.
      mean.formCoefficient += f.formCoefficient.value_or(formMiddle);
    }
    const auto n = static_cast<double>(description.measured.size());
    warnAt(description, {mean.mass / n, mean.speed / n, mean.formCoefficient / n}, "", true, warnings);
    return warnings;
  }
  if (description.zones.empty()) {
    warnAt(description,
           {middleOf(description.mass), middleOf(description.speed), middleOf(description.formCoefficient)}, "",
           true, warnings);
    return warnings;
  }
  for (std::size_t z = 0; z < description.zones.size(); ++z) {
    const Zone& zone = description.zones[z];
    // An unnamed zone goes by its position counted from 1, so index 0 reads "zone 1: ".
    const std::string prefix = "zone " + (zone.name.empty() ? std::to_string(z + 1) : zone.name) + ": ";
    warnAt(description, {middleOf(zone.mass), middleOf(zone.speed), middleOf(zone.formCoefficient)}, prefix, z == 0,
           warnings);
  }
  return warnings;
}

}  // namespace fragtraj::field

// The description's warnings, from the one list of what a real case holds.
#include "field/description_warnings.h"

#include <type_traits>

#include "model/entry_warnings.h"

namespace fragtraj::field {

// Reduces each drawn quantity to one typical value and runs the shared entry warnings over the
// result. descriptionWarnings copies the description's entries, puts middleOf's values in the
// places of mass, speed and form coefficient, and labels each warning by whether its kind is one
// of those three.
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
          // Only BinTable is left for this branch. Bin midpoints are weighted by count: 0 to 10
          // once and 10 to 20 three times give (5 + 45) / 4 = 12.5.
          double weighted = 0;
          for (const Bin& bin : d.bins) weighted += (bin.from + bin.to) / 2 * static_cast<double>(bin.count);
          return d.total > 0 ? weighted / static_cast<double>(d.total) : 0;
        }
      },
      distribution);
}

std::vector<std::string> descriptionWarnings(const FieldDescription& description) {
  const struct Drawn {
    const char* entry;
    const Distribution& from;
  } drawn[] = {{"mass", description.mass},
               {"speed", description.speed},
               {"form_coefficient", description.formCoefficient}};
  EntryValues entries = description.entries;
  // The names in drawn must be entry names, since entryIndex has to find each of them.
  for (const Drawn& d : drawn) entries[*entryIndex(d.entry)] = static_cast<float>(middleOf(d.from));
  std::vector<std::string> warnings;
  const EntryWarnings found = entryWarnings(entries);
  for (const EntryWarning& w : found.all()) {
    bool isDrawn = false;
    for (const Drawn& d : drawn) isDrawn = isDrawn || w.kind == d.entry;
    warnings.push_back((isDrawn ? std::string(w.kind) + " at its distribution's middle: " : "entries: ") + w.text);
  }
  return warnings;
}

}  // namespace fragtraj::field

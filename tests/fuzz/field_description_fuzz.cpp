// Feeds arbitrary bytes to the field description's reader: a fault is one
// printable line naming its key path; a description it takes reads back from
// its own JSON to the same hash, and has the counts the run relies on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <vector>

#include "field/description_bounds.h"
#include "field/description_names.h"
#include "field/field_description.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "field_description_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

void checkLine(const std::string& line) {
  for (const char byte : line) {
    if (static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) == 0x7F)
      fail("a fault that is not one printable line", line);
  }
}

// What a taken description promises the run: a bounded histogram, finite
// densities, names that print alike only when they are one.
void checkBounds(const fragtraj::field::FieldDescription& d) {
  using namespace fragtraj::field;
  if (!(d.rangeBin >= leastRangeBinM && d.rings.to / d.rangeBin <= mostRangeBinsInRings))
    fail("a range_bin past its bounds", d.hash);
  std::vector<std::string> keys;
  for (const HazardCriterion& c : d.hazards) {
    if (!(c.energyJ >= leastEnergyJ && c.energyJ <= mostEnergyJ && c.areaM2 >= leastAreaM2 && c.areaM2 <= mostAreaM2))
      fail("a criterion past its bounds", d.hash);
    if (!d.hazardsListed) continue;
    if (c.name.find(';') != std::string::npos) fail("a name with ';'", c.name);
    std::string key = nameKey(c.name);
    for (const std::string& other : keys)
      if (other == key) fail("two names alike", c.name);
    keys.push_back(std::move(key));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fragtraj::field;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const FieldDescription description = parseFieldDescription(readDescription(text));
    if (description.fragmentsFlown == 0 || description.rings.count == 0 || description.sectors == 0)
      fail("a description with nothing to fly or count", description.hash);
    if (parseFieldDescription(readDescription(description.json.dump())).hash != description.hash)
      fail("a description that does not read back to its hash", description.hash);
    checkBounds(description);
  } catch (const FieldDescriptionError& error) {
    checkLine(error.what());
  }
  return 0;
}

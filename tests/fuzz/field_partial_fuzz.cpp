// Feeds arbitrary bytes to the merge as the one partial of a field: a refusal
// is one printable line, and a partial it takes keeps every identity of a
// tally, so no forged count reaches the summary unchecked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>

#include "field/field_partial.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "field_partial_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

void checkTally(const fragtraj::field::FieldTally& t) {
  const auto& c = t.counts;
  const std::uint64_t cells = std::accumulate(t.cellFlown.begin(), t.cellFlown.end(), std::uint64_t{0});
  std::uint64_t bins = 0;
  for (const auto& [bin, n] : t.distanceBins) bins += n;
  if (c.landed > c.flown || c.notPlaced > c.landed) fail("counts out of order", std::to_string(c.flown));
  if (cells + c.beyondRings + c.notPlaced != c.landed) fail("cells that do not add up", std::to_string(cells));
  if (bins != c.landed - c.notPlaced) fail("bins that do not add up", std::to_string(bins));
  for (const auto& h : t.hazards) {
    const std::uint64_t hazardous = std::accumulate(h.cells.begin(), h.cells.end(), std::uint64_t{0});
    if (h.hazardous > c.landed) fail("more hazardous than landed", std::to_string(h.hazardous));
    if (hazardous + h.beyondRings != h.hazardous) fail("hazardous that do not add up", std::to_string(hazardous));
    for (std::size_t i = 0; i < t.cellFlown.size(); ++i)
      if (h.cells[i] > t.cellFlown[i]) fail("a cell with more hazardous than flown", std::to_string(i));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fragtraj::field;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    checkTally(mergePartials({{"part.json", text}}).tally);
  } catch (const FieldMergeError& error) {
    for (const char byte : std::string(error.what())) {
      if (static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) == 0x7F)
        fail("a refusal that is not one printable line", error.what());
    }
  }
  return 0;
}

// Weights travel as decimal texts: a sum of weights is a whole number of
// units past what a JSON number holds exactly.
#include "field/partial_weights.h"

#include <algorithm>

#include "base/json_check.h"

namespace fragtraj::field {

using Json = nlohmann::ordered_json;
using nlohmann::json;

// Returns a reference into OBJECT, so the document must outlive every use of it. Testing for an
// object first lets a wrong type be refused as such, at PATH itself, while an absent key is
// refused at its child path.
const json& partialMember(const json& object, const std::string& path, const std::string& key) {
  if (!object.is_object()) throw FieldDescriptionError(path, "must be an object");
  const auto found = object.find(key);
  if (found == object.end()) throw FieldDescriptionError(childPath(path, key), "missing");
  return *found;
}

std::uint64_t partialCount(const json& value, const std::string& path, std::uint64_t most) {
  return wholeNumber(value, path, 0, most);
}

// Once this returns, each row has exactly SIZE elements, which is why callers index rows[i][0] up
// to rows[i][SIZE - 1] with no further check. The elements' own types are still unchecked.
const json& partialRows(const json& value, const std::string& path, std::size_t size, const char* what) {
  if (!value.is_array()) throw FieldDescriptionError(path, "must be an array");
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_array() || value[i].size() != size)
      throw FieldDescriptionError(elementPath(path, i), "must be an array of " + std::to_string(size) + " " + what);
  }
  return value;
}

namespace {

WeightSum weightOf(const json& value, const std::string& path) {
  // The string test comes first because get<std::string>() on any other type would throw the
  // library's own error, without the key path. A plain JSON number is therefore refused too.
  const std::optional<WeightSum> sum = value.is_string() ? weightFromText(value.get<std::string>()) : std::nullopt;
  if (!sum) throw FieldDescriptionError(path, "must be a text of decimal digits (a sum of weights)");
  return *sum;
}

// SUM of K fragments' weights lies between K times the least and K times the most.
void checkSum(const FieldDescription& description, WeightSum sum, std::uint64_t k, const std::string& path) {
  // With a least of 2 units and a most of 5, three fragments may sum to anything from 6 to 15,
  // both ends included. For k = 0 both bounds are 0, so a cell without hazardous fragments must
  // give a hazardous sum of 0.
  const FragmentWeights& w = description.weights;
  if (sum < w.leastUnits() * k || sum > w.mostUnits() * k)
    throw FieldDescriptionError(path, "weighs more or less than its " + std::to_string(k) + " fragments can");
}

// Fills slots by index without resizing, so the weight arrays must already have one per cell. Each
// sum is stored before it is checked: after a throw the tally is partly filled and must not be
// used.
void readCellWeights(const json& j, const FieldDescription& description, FieldTally& tally) {
  const std::size_t criteria = tally.hazards.size();
  // A row is the cell, the sum of all its fragments, then one hazardous sum per criterion in the
  // tally's order; with two criteria it has four elements.
  const json& rows = partialRows(partialMember(j, "", "cell_weights"), "cell_weights", 2 + criteria,
                                "entries (a cell and its sums)");
  std::vector<bool> seen(tally.cellFlown.size(), false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string at = elementPath("cell_weights", i);
    // The upper bound keeps the cell a valid index for every array used below.
    const std::uint64_t cell = partialCount(rows[i][0], elementPath(at, 0), tally.cellFlown.size() - 1);
    if (seen[cell] || tally.cellFlown[cell] == 0)
      throw FieldDescriptionError(at, "cell " + std::to_string(cell) + " given twice, or holding no fragment");
    seen[cell] = true;
    checkSum(description, tally.cellWeight[cell] = weightOf(rows[i][1], elementPath(at, 1)), tally.cellFlown[cell], at);
    for (std::size_t k = 0; k < criteria; ++k) {
      HazardTally& hazard = tally.hazards[k];
      checkSum(description, hazard.cellWeight[cell] = weightOf(rows[i][2 + k], elementPath(at, 2 + k)),
               hazard.cells[cell], at);
    }
  }
  // Rows for empty or repeated cells were refused above, so after this pass the rows match the
  // occupied cells one to one.
  for (std::size_t cell = 0; cell < seen.size(); ++cell)
    if (tally.cellFlown[cell] > 0 && !seen[cell])
      throw FieldDescriptionError("cell_weights", "cell " + std::to_string(cell) + " holds fragments but no weight");
}

// Needs distanceWeight empty on entry, since a bin already in it counts as given twice.
void readBinWeights(const json& j, const FieldDescription& description, FieldTally& tally) {
  const json& rows = partialRows(partialMember(j, "", "bin_weights"), "bin_weights", 2, "entries (a bin and its sum)");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string at = elementPath("bin_weights", i);
    const std::uint64_t bin = partialCount(rows[i][0], elementPath(at, 0), lastDistanceBin);
    const auto flown = tally.distanceBins.find(bin);
    if (flown == tally.distanceBins.end() || tally.distanceWeight.contains(bin))
      throw FieldDescriptionError(at, "bin " + std::to_string(bin) + " given twice, or holding no fragment");
    // The assignment also inserts the bin, so the test for a repeat has to come before it.
    checkSum(description, tally.distanceWeight[bin] = weightOf(rows[i][1], elementPath(at, 1)), flown->second, at);
  }
  // Each bin inserted was found in distanceBins and none twice, so equal sizes mean the same set
  // of bins.
  if (tally.distanceWeight.size() != tally.distanceBins.size())
    throw FieldDescriptionError("bin_weights", "a distance bin holds fragments but no weight");
}

// Each zone's counts, its fragments those of the partial within the zone,
// all adding up to the partial's own.
void readZoneCounts(const json& j, const FieldDescription& description, IndexRange range, FieldTally& tally) {
  const json& zones = partialMember(j, "", "zones");
  if (!zones.is_array() || zones.size() != description.zones.size())
    throw FieldDescriptionError("zones", "must hold the counts of each of the " +
                                             std::to_string(description.zones.size()) + " zones");
  for (std::size_t z = 0; z < zones.size(); ++z) {
    const std::string at = elementPath("zones", z);
    ZoneTally& zone = tally.zones[z];
    // With listed hazards a zone is an object holding "counts" and a "hazards" array; otherwise
    // all its counts lie side by side in the zone itself.
    const bool listed = description.hazardsListed;
    const json& counts = listed ? partialMember(zones[z], at, "counts") : zones[z];
    const std::string countsAt = listed ? childPath(at, "counts") : at;
    for (const CountField& field : countFields) {
      const auto read = [&](const json& object, const std::string& path) {
        return partialCount(partialMember(object, path, std::string(field.name)), childPath(path, field.name));
      };
      // A hazard count is read here only in the flat layout, into the sole criterion's tally; in
      // the listed layout the loop below reads it.
      if (field.member) zone.counts.*field.member = read(counts, countsAt);
      else if (!listed) zone.hazards.front().*field.hazardMember = read(counts, countsAt);
    }
    if (listed) {
      const json& hazards = partialMember(zones[z], at, "hazards");
      if (!hazards.is_array() || hazards.size() != zone.hazards.size())
        throw FieldDescriptionError(childPath(at, "hazards"), "must hold the counts of each criterion");
      for (std::size_t k = 0; k < hazards.size(); ++k)
        for (const CountField& field : countFields)
          if (field.hazardMember) {
            const std::string path = elementPath(childPath(at, "hazards"), k);
            zone.hazards[k].*field.hazardMember =
                partialCount(partialMember(hazards[k], path, std::string(field.name)), childPath(path, field.name));
          }
    }
    const Zone& own = description.zones[z];
    // Both ranges exclude their end. A shard 100 to 300 and a zone of 500 starting at 200 overlap
    // in 300 - 200 = 100 fragments.
    const std::uint64_t from = std::max(range.first, own.first);
    const std::uint64_t to = std::min(range.last, own.first + own.fragmentsFlown);
    // The comparison comes before the subtraction because the values are unsigned: a zone starting
    // at 400, past a shard ending at 300, must give 0 and not wrap round.
    if (zone.counts.flown != (to > from ? to - from : 0))
      throw FieldDescriptionError(childPath(countsAt, "flown"), "is not the zone's fragments in this shard");
  }
  FieldCounts counts;
  std::vector<HazardTally> hazards(tally.hazards.size());
  for (const ZoneTally& zone : tally.zones) {
    for (const CountField& field : countFields)
      if (field.member) counts.*field.member += zone.counts.*field.member;
    for (std::size_t k = 0; k < hazards.size(); ++k) {
      hazards[k].hazardous += zone.hazards[k].hazardous;
      hazards[k].beyondRings += zone.hazards[k].beyondRings;
    }
  }
  // A hazard count newly added to countFields must also be summed above and compared here, or a
  // mismatch in it goes unnoticed.
  bool same = counts == tally.counts;
  for (std::size_t k = 0; k < hazards.size(); ++k)
    same = same && hazards[k].hazardous == tally.hazards[k].hazardous &&
           hazards[k].beyondRings == tally.hazards[k].beyondRings;
  if (!same) throw FieldDescriptionError("zones", "the zones' counts do not add up to the partial's");
}

}  // namespace

void writeWeightMembers(Json& j, const FieldDescription& description, const FieldTally& tally) {
  Json cells = Json::array();
  for (std::size_t i = 0; i < tally.cellFlown.size(); ++i) {
    // The reader refuses a row for an empty cell, so none may be written.
    if (tally.cellFlown[i] == 0) continue;
    // Starting with a number makes the braces an array rather than an object, such as [12,"3400"];
    // the hazardous sums are then appended in criterion order.
    Json cell{i, weightText(tally.cellWeight[i])};
    for (const HazardTally& hazard : tally.hazards) cell.push_back(weightText(hazard.cellWeight[i]));
    cells.push_back(cell);
  }
  Json bins = Json::array();
  for (const auto& [bin, weight] : tally.distanceWeight) bins.push_back(Json{bin, weightText(weight)});
  j["cell_weights"] = cells;
  j["bin_weights"] = bins;
  // The reader asks for "zones" under the same condition, so both sides must agree on the
  // description.
  if (description.zones.empty()) return;
  Json zones = Json::array();
  for (const ZoneTally& zone : tally.zones) zones.push_back(zoneCountsJson(zone, description.hazardsListed));
  j["zones"] = zones;
}

// The counts per cell, per bin and overall must be in TALLY before this call, as every check here
// is made against them.
void readWeightMembers(const json& j, const FieldDescription& description, IndexRange range, FieldTally& tally) {
  readCellWeights(j, description, tally);
  readBinWeights(j, description, tally);
  if (!description.zones.empty()) readZoneCounts(j, description, range, tally);
}

}  // namespace fragtraj::field

// Partial results carry their description, so the merge needs nothing else.
// Cells and bins are stored sparsely: a shard touches few of them.
#include "field/field_partial.h"

#include <algorithm>
#include <initializer_list>
#include <map>

#include "base/json_check.h"
#include "base/message_text.h"
#include "base/number_text.h"
#include "field/partial_weights.h"

namespace fragtraj::field {
namespace {

using Json = nlohmann::ordered_json;
// 2: the fragments may be flown accurately, and the partial says by which flight.
// 3: a field of zones or measured fragments adds its weights; a field without
// them writes format 2, which earlier programs merge as before.
constexpr int partialFormat = 2, weightedPartialFormat = 3;

// One partial result as read back. readPartial fills it from a file's text and refuses it unless
// its parts agree with one another; mergePartials then compares these records among themselves and
// adds up their tallies.
struct Partial {
  // What the caller calls this part; it opens each message that refuses it.
  std::string name;
  std::string version;
  // As the file states it, compared with the hash worked out afresh from the description it
  // carries.
  std::string hash;
  std::string flight;  // as the partial says; its description's, or it is refused
  // Shards are numbered from 1, so shard 8 of 8 is the last.
  ShardId id;
  // LAST is one past the end: the range holds last - first fragments.
  IndexRange range;
  FieldDescription description;  // parsed once, here, for the checks and the merge
  FieldTally tally;
};

// The accurate flight's tolerance as a partial says it: null for the calculator's.
nlohmann::json rtolJson(const FieldDescription& description) {
  return description.flight == Flight::accurate ? nlohmann::json(description.rtol) : nlohmann::json(nullptr);
}

// Puts the part's name before the message. It does not return, so code after a call may rely on
// the condition having held.
[[noreturn]] void refuse(const std::string& name, const std::string& message) {
  throw FieldMergeError(name + ": " + message);
}

const nlohmann::json& member(const nlohmann::json& object, const std::string& path, const std::string& key) {
  return partialMember(object, path, key);
}

std::uint64_t count(const nlohmann::json& value, const std::string& path, std::uint64_t most = UINT64_MAX) {
  return partialCount(value, path, most);
}

// Throws the error of a description fault, as the readers below do; readPartial catches it and
// adds the part's name.
std::string text(const nlohmann::json& value, const std::string& path) {
  if (!value.is_string()) throw FieldDescriptionError(path, "must be a string");
  return value.get<std::string>();
}

// Every count whole and not negative, each at most the fragments it counts
// among. A criterion's counts stand among the others when there is one, and
// in "hazards" when the description lists them.
void readCounts(const nlohmann::json& j, bool listed, FieldTally& tally) {
  // The tally must already be made from the description, since its number of criteria decides how
  // many hazard counts are expected here.
  const nlohmann::json& counts = member(j, "", "counts");
  const auto read = [](const nlohmann::json& object, const std::string& path, std::string_view name) {
    return count(member(object, path, std::string(name)), childPath(path, name));
  };
  // The table pairs a name in the file with the member that holds the count. Entries with a member
  // belong to the whole field, those with a hazardMember to one criterion.
  for (const CountField& field : countFields)
    if (field.member) tally.counts.*field.member = read(counts, "counts", field.name);
  // The single criterion of "hazard" has its counts in the same object as the field's own, under
  // their plain names.
  if (!listed) {
    for (const CountField& field : countFields)
      if (field.hazardMember) tally.hazards.front().*field.hazardMember = read(counts, "counts", field.name);
    return;
  }
  const nlohmann::json& hazards = member(j, "", "hazards");
  // The size must match exactly, because position alone ties the counts to a criterion and the
  // loop below indexes both lists together.
  if (!hazards.is_array() || hazards.size() != tally.hazards.size())
    throw FieldDescriptionError("hazards", "must hold the counts of each of the " +
                                               std::to_string(tally.hazards.size()) + " criteria");
  for (std::size_t k = 0; k < hazards.size(); ++k)
    for (const CountField& field : countFields)
      if (field.hazardMember) tally.hazards[k].*field.hazardMember = read(hazards[k], elementPath("hazards", k), field.name);
}

// The sparse cells, [cell, flown, hazardous by each criterion], and bins, each index once and in range.
void readCellsAndBins(const nlohmann::json& j, FieldTally& tally) {
  // The row width follows the criteria: with two of them, [17, 5, 2, 0] is cell 17 with 5 flown, 2
  // hazardous by the first and none by the second.
  const nlohmann::json& cells = partialRows(member(j, "", "cells"), "cells", 2 + tally.hazards.size());
  // Kept apart from the counts because a row may give 0 flown, and a second row for that cell must
  // still be noticed.
  std::vector<bool> seen(tally.cellFlown.size(), false);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string at = elementPath("cells", i);
    // The upper limit is the last cell's index, so the lookups that follow stay inside the
    // vectors.
    const std::uint64_t cell = count(cells[i][0], elementPath(at, 0), tally.cellFlown.size() - 1);
    if (seen[cell]) throw FieldDescriptionError(at, "cell " + std::to_string(cell) + " given twice");
    seen[cell] = true;
    tally.cellFlown[cell] = count(cells[i][1], elementPath(at, 1));
    for (std::size_t k = 0; k < tally.hazards.size(); ++k) {
      // Checked for each criterion on its own: one fragment may be hazardous by several, so their
      // sum may exceed the flown.
      const std::uint64_t hazardous = tally.hazards[k].cells[cell] = count(cells[i][2 + k], elementPath(at, 2 + k));
      if (hazardous > tally.cellFlown[cell])
        throw FieldDescriptionError(at, std::to_string(hazardous) + " hazardous of " +
                                            std::to_string(tally.cellFlown[cell]) + " flown");
    }
  }
  const nlohmann::json& bins = partialRows(member(j, "", "distance_bins"), "distance_bins", 2);
  for (std::size_t i = 0; i < bins.size(); ++i) {
    const std::string at = elementPath("distance_bins", i);
    const std::uint64_t bin = count(bins[i][0], elementPath(at, 0), lastDistanceBin);
    // emplace leaves an existing bin alone and reports false, which is how a repeated bin is
    // found.
    if (!tally.distanceBins.emplace(bin, count(bins[i][1], elementPath(at, 1))).second)
      throw FieldDescriptionError(at, "bin " + std::to_string(bin) + " given twice");
  }
  const nlohmann::json& maxDistance = member(j, "", "max_distance");
  // Null leaves hasMaxDistance unset. Whether that fits the counts is left to checkMaxDistance.
  if (maxDistance.is_null()) return;
  if (!maxDistance.is_number() || !(maxDistance.get<double>() >= 0))
    throw FieldDescriptionError("max_distance", "must be null or a distance (not negative)");
  tally.hasMaxDistance = true;
  tally.maxDistance = maxDistance.get<double>();
}

// A sum that stops at the first addend past LIMIT, so no forged count wraps it round.
std::uint64_t sumUpTo(std::uint64_t limit, std::initializer_list<std::uint64_t> addends) {
  // Returns the true sum while it is within LIMIT, and otherwise LIMIT + 1, enough to fail a
  // comparison with it. With limit 10, the addends 6, 3 and 4 reach 9, then 4 exceeds the 1 left
  // and the result is 11.
  std::uint64_t sum = 0;
  for (const std::uint64_t a : addends) {
    // Compares with the room left instead of adding first, since the addition itself could wrap.
    // At the largest 64-bit value LIMIT + 1 would be 0, so LIMIT is returned there.
    if (a > limit - std::min(sum, limit)) return limit == UINT64_MAX ? limit : limit + 1;
    sum += a;
  }
  return sum;
}

// The same for a whole container, one value at a time. Once the sum has passed LIMIT it is itself
// the first addend past it at the next step, so it stays at LIMIT + 1.
template <typename Values>
std::uint64_t sumUpTo(std::uint64_t limit, const Values& values) {
  std::uint64_t sum = 0;
  for (const std::uint64_t v : values) sum = sumUpTo(limit, {sum, v});
  return sum;
}

// The identities every tally keeps, whatever its fragments did.
void checkTally(const FieldTally& t, const FieldDescription& description, const std::string& name) {
  // The rules run from simple bounds to sums, and some later ones lean on earlier ones, so keep
  // their order. The first one broken refuses the part.
  const FieldCounts& c = t.counts;
  std::string about;  // the criterion a rule is broken for, with a "hazards" list
  // Holds ABOUT by reference, so the criterion set in the loop further down appears in the
  // messages of that loop.
  const auto require = [&name, &about](bool holds, const std::string& rule) {
    if (!holds) refuse(name, "its counts break the rule " + rule + about);
  };
  require(c.landed <= c.flown, "landed <= flown");
  require(c.faulted <= c.flown, "faulted <= flown");
  // A fragment has at most one of these three outcomes, so together they cannot exceed the flown.
  // Those flown may be more than the sum.
  require(sumUpTo(c.flown, {c.landed, c.endedWithoutLanding, c.unresolved}) <= c.flown,
          "landed + ended_without_landing + unresolved <= flown");
  require(c.refined <= c.flown, "refined <= flown");
  require(c.cameDownShort <= c.unresolved, "came_down_short <= unresolved");
  require(c.notPlaced <= c.landed, "not_placed <= landed");
  const std::uint64_t inCells = sumUpTo(c.landed, t.cellFlown);
  // Each landed fragment is in one cell, beyond the rings or not placed. The sum of the cells may
  // already be landed + 1, which carries through and breaks the equality.
  require(sumUpTo(c.landed, {inCells, c.beyondRings, c.notPlaced}) == c.landed,
          "cells + beyond_rings + not_placed = landed");
  std::uint64_t inBins = 0;
  for (const auto& [bin, n] : t.distanceBins) inBins = sumUpTo(c.landed, {inBins, n});
  // The unsigned subtraction cannot wrap, because not_placed <= landed was required above.
  // Fragments beyond the rings have a distance too, so the bins hold them along with those in
  // cells.
  require(inBins == c.landed - c.notPlaced, "distance bins = landed - not_placed");
  for (std::size_t k = 0; k < t.hazards.size(); ++k) {
    const HazardTally& h = t.hazards[k];
    if (description.hazardsListed) about = " (" + elementPath("hazards", k) + ")";
    require(h.hazardous <= c.landed, "hazardous <= landed");
    require(h.beyondRings <= c.beyondRings, "hazardous_beyond_rings <= beyond_rings");
    // The sum is at most hazardous + 1 and beyondRings was bounded just above, so this plain
    // addition does not wrap.
    require(sumUpTo(h.hazardous, h.cells) + h.beyondRings == h.hazardous,
            "cells' hazardous + hazardous_beyond_rings = hazardous");
  }
}

// The farthest placed fragment lies in the last bin that holds one.
void checkMaxDistance(const Partial& p) {
  // Needs the tally to have passed checkTally, so that a placed fragment is sure to have a bin
  // with a count.
  const FieldTally& t = p.tally;
  std::uint64_t lastBin = 0;
  // Takes the last bin met with a count, which relies on the bins being visited in ascending
  // order. Empty bins are passed over, as a file may list one with 0.
  for (const auto& [bin, n] : t.distanceBins)
    if (n > 0) lastBin = bin;
  const bool placed = t.counts.landed > t.counts.notPlaced;
  // A largest distance must be given exactly when some landed fragment was placed; both mismatches
  // are refused.
  if (t.hasMaxDistance != placed)
    refuse(p.name, placed ? "max_distance: null with fragments placed" : "max_distance: given with no fragment placed");
  // Works out the bin afresh from the distance and the description's bin width, so the two records
  // of the farthest fragment must agree.
  if (placed && distanceBinOf(t.maxDistance, p.description.rangeBin) != lastBin)
    refuse(p.name, "max_distance: " + shortestText(t.maxDistance) + " m lies outside the last distance bin (" +
                       std::to_string(lastBin) + ")");
}

// Goes from the text to its format, the identity of the shard, the description and last the tally.
// Each step uses what the earlier ones settled: the description sizes the tally and fixes the
// shard's range.
Partial readPartial(const PartialText& part) {
  if (const std::optional<JsonFault> fault = checkJson(part.text))
    refuse(part.name, "not a partial field result (" + fault->text() + ")");
  const nlohmann::json j = nlohmann::json::parse(part.text);
  // The marker key tells a partial result from any other JSON, and its value is the format, tested
  // next.
  if (!j.is_object() || !j.contains("fragtraj_field_partial"))
    refuse(part.name, "not a partial field result");
  if (j["fragtraj_field_partial"] != partialFormat && j["fragtraj_field_partial"] != weightedPartialFormat)
    refuse(part.name, "a partial of another format");
  Partial p;
  p.name = part.name;
  try {
    p.version = text(member(j, "", "program_version"), "program_version");
    p.hash = text(member(j, "", "description_hash"), "description_hash");
    p.flight = text(member(j, "", "flight"), "flight");
    p.id = {count(member(j, "", "shard"), "shard"), count(member(j, "", "shards"), "shards")};
    p.range = {count(member(j, "", "first"), "first"), count(member(j, "", "last"), "last")};
  } catch (const FieldDescriptionError& error) {
    refuse(part.name, error.what());
  }
  // A try of its own, so that a fault inside the carried description is announced as such and its
  // key path is not taken for one of the partial's.
  try {
    p.description = parseFieldDescription(member(j, "", "description"));
  } catch (const FieldDescriptionError& error) {
    refuse(part.name, std::string("its description: ") + error.what());
  }
  const FieldDescription& description = p.description;
  // parseFieldDescription has just hashed the description again, so a description altered after it
  // was written no longer matches, short of a chance collision.
  if (description.hash != p.hash) refuse(part.name, "its description does not match its hash");
  if (p.flight != flightName(description.flight))
    refuse(part.name, "flight: " + quotedForMessage(p.flight) + " is not its description's flight (" +
                          std::string(flightName(description.flight)) + ")");
  const nlohmann::json drag = description.machDrag ? nlohmann::json(description.machDrag->digest()) : nullptr;
  // A partial without this key is accepted, since value() then returns the expected digest itself.
  // A key that is present must match, null standing for no drag table. The tolerance below is
  // treated the same way.
  if (j.value("drag_digest", drag) != drag) refuse(part.name, "drag_digest: not its description's drag table's");
  if (j.value("rtol", rtolJson(description)) != rtolJson(description))
    refuse(part.name, "rtol: not its description's tolerance");
  // Comes before shardRange, which is to be given only a shard from 1 to the number of shards.
  if (p.id.shards == 0 || p.id.shard == 0 || p.id.shard > p.id.shards)
    refuse(part.name, "no shard " + std::to_string(p.id.shard) + " of " + std::to_string(p.id.shards));
  // The range is worked out again from the description and must equal the one stated, so complete
  // shards together cover each fragment once.
  const IndexRange expected = shardRange(description.fragmentsFlown, p.id.shard, p.id.shards);
  if (expected.first != p.range.first || expected.last != p.range.last)
    refuse(part.name, "its fragments are not those of its shard");
  // Made from the description before any count is read, because the readers take the number of
  // cells and criteria from it.
  p.tally = FieldTally(description);
  try {
    readCounts(j, description.hazardsListed, p.tally);
    readCellsAndBins(j, p.tally);
    if (description.weighted()) readWeightMembers(j, description, p.range, p.tally);
  } catch (const FieldDescriptionError& error) {
    refuse(part.name, error.what());
  }
  // Every fragment of the range must have been flown: a shard from 100 up to 250 must count 150.
  if (p.tally.counts.flown != p.range.last - p.range.first)
    refuse(part.name, "its counts do not add up to its fragments");
  checkTally(p.tally, description, part.name);
  checkMaxDistance(p);
  return p;
}

std::string flightWords(Flight flight) {
  return flight == Flight::accurate ? "the accurate flight" : "the calculator";
}

std::string shardList(const std::vector<std::uint64_t>& shards) {
  std::string list;
  for (const std::uint64_t s : shards) list += (list.empty() ? "" : ", ") + std::to_string(s);
  return list;
}

}  // namespace

// Numbers are not padded with zeros: shard 3 of 8 is part-3-of-8.json.
std::string partialFileName(ShardId id) {
  return "part-" + std::to_string(id.shard) + "-of-" + std::to_string(id.shards) + ".json";
}

// Writes what readPartial reads, so a key changed in one must change in the other. The range is
// derived from the shard here and checked there by the same function.
std::string partialJson(const FieldDescription& description, const FieldTally& tally, ShardId id,
                        const std::string& programVersion) {
  const IndexRange range = shardRange(description.fragmentsFlown, id.shard, id.shards);
  Json cells = Json::array();
  for (std::size_t i = 0; i < tally.cellFlown.size(); ++i) {
    // A cell left out reads back as 0. Nothing is lost by skipping it, as its hazardous counts
    // cannot exceed the 0 flown.
    if (tally.cellFlown[i] == 0) continue;
    // The row begins with a number, so the braces make an array and not an object; the hazardous
    // counts follow in the order of the criteria.
    Json cell{i, tally.cellFlown[i]};
    for (const HazardTally& hazard : tally.hazards) cell.push_back(hazard.cells[i]);
    cells.push_back(cell);
  }
  const bool listed = description.hazardsListed;
  Json bins = Json::array();
  for (const auto& [bin, count] : tally.distanceBins) bins.push_back(Json{bin, count});
  // Every pair starts with a text, so this list becomes an object, and its keys keep the order
  // written here. The counts take in the single criterion's when the description has no list.
  Json j{{"fragtraj_field_partial", description.weighted() ? weightedPartialFormat : partialFormat},
         {"program_version", programVersion},
         {"description_hash", description.hash},
         {"flight", flightName(description.flight)},
         {"drag_digest", description.machDrag ? Json(description.machDrag->digest()) : Json(nullptr)},
         {"rtol", rtolJson(description)},
         {"shard", id.shard},
         {"shards", id.shards},
         {"first", range.first},
         {"last", range.last},
         {"counts", countsJson(tally.counts, listed ? nullptr : &tally.hazards.front())}};
  if (listed) {
    Json hazards = Json::array();
    for (const HazardTally& hazard : tally.hazards) hazards.push_back(hazardCountsJson(hazard));
    j["hazards"] = hazards;
  }
  j["max_distance"] = tally.hasMaxDistance ? Json(tally.maxDistance) : Json(nullptr);
  j["cells"] = cells;
  j["distance_bins"] = bins;
  if (description.weighted()) writeWeightMembers(j, description, tally);
  // The description as it was given, not as parsed, so that reading it back yields the same hash.
  j["description"] = description.json;
  return j.dump() + "\n";
}

// Reads and checks each part alone, then against the first, then for shards that are absent, and
// adds up the tallies last. Nothing is merged unless every check passes.
MergedField mergePartials(const std::vector<PartialText>& parts) {
  if (parts.empty()) throw FieldMergeError("no partial results to merge");
  std::vector<Partial> read;
  // All parts are read before any pointer or reference to one is taken, since a growing vector
  // moves its elements.
  for (const PartialText& part : parts) read.push_back(readPartial(part));
  const Partial& first = read.front();
  std::map<std::uint64_t, const Partial*> byShard;
  for (const Partial& p : read) {
    // A difference in flight, tolerance or criteria would usually show in the hash as well. These
    // are compared first so that the message says what differs instead of quoting two hashes.
    if (p.description.flight != first.description.flight)
      refuse(p.name, "flown by " + flightWords(p.description.flight) + ", " + first.name + " by " +
                         flightWords(first.description.flight));
    // Two parts by the calculator agree here, as a description with that flight may not set a
    // tolerance and keeps the default.
    if (p.description.rtol != first.description.rtol)
      refuse(p.name, "flown to rtol " + shortestText(p.description.rtol) + ", " + first.name + " to rtol " +
                         shortestText(first.description.rtol));
    if (p.hash != first.hash && p.description.hazards != first.description.hazards)
      refuse(p.name, "flown with other hazard criteria than " + first.name);
    if (p.hash != first.hash)
      refuse(p.name, "from another field (description " + p.hash + ", not " + first.hash + " as " +
                         first.name + ")");
    // The same field split differently gives ranges that overlap or leave gaps, so the number of
    // shards must agree too.
    if (p.id.shards != first.id.shards)
      refuse(p.name, "shard " + std::to_string(p.id.shard) + " of " + std::to_string(p.id.shards) +
                         ", not of " + std::to_string(first.id.shards) + " as " + first.name);
    if (p.version != first.version)
      refuse(p.name, "written by fragtraj " + printableText(p.version) + ", " + first.name + " by " +
                               printableText(first.version));
    // When the shard is already there, AT points to the earlier part, which the message names.
    const auto [at, added] = byShard.emplace(p.id.shard, &p);
    if (!added)
      refuse(p.name, "shard " + std::to_string(p.id.shard) + " of " + std::to_string(p.id.shards) +
                         " given twice (also " + at->second->name + ")");
  }
  std::vector<std::uint64_t> missing;
  // Stopping at 20 keeps the message short and also bounds the loop: it takes at most 20 steps
  // more than there are parts, however many shards are claimed.
  for (std::uint64_t s = 1; s <= first.id.shards && missing.size() < 20; ++s)
    if (!byShard.contains(s)) missing.push_back(s);
  if (!missing.empty()) {
    throw FieldMergeError((missing.size() == 1 ? "shard " : "shards ") + shardList(missing) +
                          (missing.size() == 20 ? ", ..." : "") + " of " +
                          std::to_string(first.id.shards) + " missing");
  }
  MergedField merged{first.description, {}, first.version};
  merged.tally = FieldTally(merged.description);
  // The map goes by shard number, so the tallies are added in the same order whatever order the
  // parts were given in.
  for (const auto& [shard, partial] : byShard) merged.tally.merge(partial->tally);
  return merged;
}

}  // namespace fragtraj::field

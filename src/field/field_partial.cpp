// Partial results carry their description, so the merge needs nothing else.
// Cells and bins are stored sparsely: a shard touches few of them.
#include "field/field_partial.h"

#include <map>

namespace fragtraj::field {
namespace {

using Json = nlohmann::ordered_json;
constexpr int partialFormat = 1;

FieldCounts countsFrom(const Json& j) {
  FieldCounts c;
  for (const CountField& field : countFields) c.*field.member = j.at(field.name).get<std::uint64_t>();
  return c;
}

struct Partial {
  std::string name;
  std::string version;
  std::string hash;
  ShardId id;
  IndexRange range;
  FieldDescription description;  // parsed once, here, for the checks and the merge
  FieldTally tally;
};

[[noreturn]] void refuse(const std::string& name, const std::string& message) {
  throw FieldMergeError(name + ": " + message);
}

Partial readPartial(const PartialText& part) {
  const Json j = Json::parse(part.text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("fragtraj_field_partial"))
    refuse(part.name, "not a partial field result");
  if (j["fragtraj_field_partial"] != partialFormat)
    refuse(part.name, "a partial of another format");
  Partial p;
  p.name = part.name;
  try {
    p.version = j.at("program_version").get<std::string>();
    p.hash = j.at("description_hash").get<std::string>();
    p.id = {j.at("shard").get<std::uint64_t>(), j.at("shards").get<std::uint64_t>()};
    p.range = {j.at("first").get<std::uint64_t>(), j.at("last").get<std::uint64_t>()};
    p.description = parseFieldDescription(nlohmann::json(j.at("description")));
    const FieldDescription& description = p.description;
    if (description.hash != p.hash) refuse(part.name, "its description does not match its hash");
    if (p.id.shards == 0 || p.id.shard == 0 || p.id.shard > p.id.shards)
      refuse(part.name, "no shard " + std::to_string(p.id.shard) + " of " + std::to_string(p.id.shards));
    const IndexRange expected = shardRange(description.fragmentsFlown, p.id.shard, p.id.shards);
    if (expected.first != p.range.first || expected.last != p.range.last)
      refuse(part.name, "its fragments are not those of its shard");
    p.tally = FieldTally(description);
    p.tally.counts = countsFrom(j.at("counts"));
    if (p.tally.counts.flown != p.range.last - p.range.first)
      refuse(part.name, "its counts do not add up to its fragments");
    for (const Json& cell : j.at("cells")) {
      const auto at = cell.at(0).get<std::size_t>();
      if (at >= p.tally.cellFlown.size()) refuse(part.name, "a cell outside the rings");
      p.tally.cellFlown[at] = cell.at(1).get<std::uint64_t>();
      p.tally.cellHazardous[at] = cell.at(2).get<std::uint64_t>();
    }
    for (const Json& bin : j.at("distance_bins"))
      p.tally.distanceBins[bin.at(0).get<std::uint64_t>()] = bin.at(1).get<std::uint64_t>();
    if (!j.at("max_distance").is_null()) {
      p.tally.hasMaxDistance = true;
      p.tally.maxDistance = j.at("max_distance").get<double>();
    }
  } catch (const nlohmann::json::exception&) {
    refuse(part.name, "a damaged partial field result");
  } catch (const FieldDescriptionError& error) {
    refuse(part.name, std::string("its description: ") + error.what());
  }
  return p;
}

std::string shardList(const std::vector<std::uint64_t>& shards) {
  std::string list;
  for (const std::uint64_t s : shards) list += (list.empty() ? "" : ", ") + std::to_string(s);
  return list;
}

}  // namespace

std::string partialFileName(ShardId id) {
  return "part-" + std::to_string(id.shard) + "-of-" + std::to_string(id.shards) + ".json";
}

std::string partialJson(const FieldDescription& description, const FieldTally& tally, ShardId id,
                        const std::string& programVersion) {
  const IndexRange range = shardRange(description.fragmentsFlown, id.shard, id.shards);
  Json cells = Json::array();
  for (std::size_t i = 0; i < tally.cellFlown.size(); ++i)
    if (tally.cellFlown[i] != 0) cells.push_back(Json{i, tally.cellFlown[i], tally.cellHazardous[i]});
  Json bins = Json::array();
  for (const auto& [bin, count] : tally.distanceBins) bins.push_back(Json{bin, count});
  Json j{{"fragtraj_field_partial", partialFormat},
         {"program_version", programVersion},
         {"description_hash", description.hash},
         {"shard", id.shard},
         {"shards", id.shards},
         {"first", range.first},
         {"last", range.last},
         {"counts", countsJson(tally.counts)},
         {"max_distance", tally.hasMaxDistance ? Json(tally.maxDistance) : Json(nullptr)},
         {"cells", cells},
         {"distance_bins", bins},
         {"description", description.json}};
  return j.dump() + "\n";
}

MergedField mergePartials(const std::vector<PartialText>& parts) {
  if (parts.empty()) throw FieldMergeError("no partial results to merge");
  std::vector<Partial> read;
  for (const PartialText& part : parts) read.push_back(readPartial(part));
  const Partial& first = read.front();
  std::map<std::uint64_t, const Partial*> byShard;
  for (const Partial& p : read) {
    if (p.hash != first.hash)
      refuse(p.name, "from another field (description " + p.hash + ", not " + first.hash + " as " +
                         first.name + ")");
    if (p.id.shards != first.id.shards)
      refuse(p.name, "shard " + std::to_string(p.id.shard) + " of " + std::to_string(p.id.shards) +
                         ", not of " + std::to_string(first.id.shards) + " as " + first.name);
    if (p.version != first.version)
      refuse(p.name, "written by fragtraj " + p.version + ", " + first.name + " by " + first.version);
    const auto [at, added] = byShard.emplace(p.id.shard, &p);
    if (!added)
      refuse(p.name, "shard " + std::to_string(p.id.shard) + " of " + std::to_string(p.id.shards) +
                         " given twice (also " + at->second->name + ")");
  }
  std::vector<std::uint64_t> missing;
  for (std::uint64_t s = 1; s <= first.id.shards && missing.size() < 20; ++s)
    if (!byShard.contains(s)) missing.push_back(s);
  if (!missing.empty()) {
    throw FieldMergeError((missing.size() == 1 ? "shard " : "shards ") + shardList(missing) +
                          (missing.size() == 20 ? ", ..." : "") + " of " +
                          std::to_string(first.id.shards) + " missing");
  }
  MergedField merged{first.description, {}, first.version};
  merged.tally = FieldTally(merged.description);
  for (const auto& [shard, partial] : byShard) merged.tally.merge(partial->tally);
  return merged;
}

}  // namespace fragtraj::field

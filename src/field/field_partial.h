// A shard's partial result as a JSON text, and the merge of the partials of
// all shards into the tally of one unsplit run. A lost, repeated or foreign
// shard is refused with one line naming it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "field/field_run.h"
#include "field/field_description.h"
#include "field/field_tally.h"

namespace fragtraj::field {

class FieldMergeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ShardId {
  std::uint64_t shard = 1;   // 1-based
  std::uint64_t shards = 1;
};

// The largest partial the merge reads: room for every cell of the largest field.
inline constexpr std::size_t maxPartialBytes = std::size_t{256} << 20;

// "part-I-of-N.json"
std::string partialFileName(ShardId id);

std::string partialJson(const FieldDescription& description, const FieldTally& tally, ShardId id,
                        const std::string& programVersion);

struct PartialText {
  std::string name;  // shown in errors
  std::string text;
};

struct MergedField {
  FieldDescription description;
  FieldTally tally;
  std::string programVersion;
};

MergedField mergePartials(const std::vector<PartialText>& parts);

}  // namespace fragtraj::field

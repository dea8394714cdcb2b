// Before a large field: how long it will take and how much it will write,
// on standard error, so a run of days or of terabytes is not started blind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "field/field_description.h"
#include "field/field_run.h"

namespace fragtraj {

struct FieldOutputsAsked {
  bool pair = true;  // rings.csv and summary.json (and the map with a site); false: a shard's partial
  bool impacts = false;
  bool impactMap = false;
};

// Bytes the outputs will take, roughly (by the measured sizes of their rows).
double estimatedOutputBytes(const field::FieldDescription& description, std::uint64_t fragments,
                            const FieldOutputsAsked& outputs);

// Seconds RANGE will take, from flying its first fragments (at most about
// half a second of them, results not kept); none for fewer fragments than
// are worth timing.
std::optional<double> estimatedSeconds(const field::FieldDescription& description, field::IndexRange range,
                                       unsigned threads);

// The line to show, or none for a run of moments and megabytes.
std::optional<std::string> largeRunNote(std::uint64_t fragments, unsigned threads, std::optional<double> seconds,
                                        double bytes);

}  // namespace fragtraj

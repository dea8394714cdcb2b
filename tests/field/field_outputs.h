// A field flown whole into the texts of its outputs, for the tests that
// compare them across thread counts, splits and descriptions.
#pragma once

#include <sstream>
#include <string>

#include "field/field_run.h"
#include "field/field_summary.h"
#include "field/impacts_file.h"

namespace fragtraj::field {

struct Outputs {
  std::string summary, rings, impacts;
};

inline Outputs fly(const FieldDescription& description, unsigned threads) {
  std::ostringstream impacts;
  ImpactsCsv csv(impacts, description);
  const FieldTally tally = simulateField(description, {0, description.fragmentsFlown}, {threads, &csv, {}});
  return {summaryJson(description, tally, "test"), ringsCsv(description, tally), impacts.str()};
}

}  // namespace fragtraj::field

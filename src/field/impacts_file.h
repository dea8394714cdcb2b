// The --impacts rows: each fragment's fourteen entries as texts the form's
// checker reads back to the very singles flown, so `fragtraj batch` reruns
// any fragment bit for bit (at the step it was flown at), then where and how it
// came down, its run's check and how many times its step was halved.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "field/field_run.h"
#include "cases/case_fields.h"

namespace fragtraj::field {

// One row: the fragment and its entries as texts the checker reads back.
struct ImpactRow {
  const FlownFragment* fragment;
  EntryTexts entries;
  std::string hazardous;  // "1" or "0" by one criterion; with a list, the names of those it meets
};
const FieldTable<ImpactRow>& impactRowFields();

// "1" or "0" by DESCRIPTION's one criterion; with a list, the names of those IMPACT meets.
std::string hazardousText(const Impact& impact, const FieldDescription& description);

class ImpactsCsv final : public FragmentSink {
 public:
  // Writes the header; a fragment is hazardous by DESCRIPTION's criteria.
  ImpactsCsv(std::ostream& out, const FieldDescription& description);
  void take(std::span<const FlownFragment> fragments) override;

 private:
  std::ostream& out_;
  const FieldDescription& description_;
};

}  // namespace fragtraj::field

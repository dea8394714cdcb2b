// The --impacts rows: each fragment's fourteen entries as texts the form's
// checker reads back to the very singles flown, so `fragtraj batch` reruns
// any fragment bit for bit (at the step it was flown at), then where and how it
// came down, its run's check and how many times its step was halved.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "field/field_run.h"
#include "records/case_fields.h"

namespace fragtraj::field {

// One row: the fragment and its entries as texts the checker reads back.
struct ImpactRow {
  const FlownFragment* fragment;
  EntryTexts entries;
};
const FieldTable<ImpactRow>& impactRowFields();

class ImpactsCsv final : public FragmentSink {
 public:
  explicit ImpactsCsv(std::ostream& out);  // writes the header
  void take(std::span<const FlownFragment> fragments) override;

 private:
  std::ostream& out_;
};

}  // namespace fragtraj::field

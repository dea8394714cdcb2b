// The --impacts rows: each fragment's fourteen entries as texts the form's
// checker reads back to the very singles flown, so `fragtraj batch` reruns
// any fragment bit for bit, then where and how it came down.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "field/field_run.h"

namespace fragtraj::field {

class ImpactsCsv final : public FragmentSink {
 public:
  explicit ImpactsCsv(std::ostream& out);  // writes the header
  void take(std::span<const FlownFragment> fragments) override;

 private:
  std::ostream& out_;
};

}  // namespace fragtraj::field

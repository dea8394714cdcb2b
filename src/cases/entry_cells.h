// The cells of a case: each text checked whole by the form's entry checker,
// and the --set texts that replace a cell in every case.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cases/case_reader.h"

namespace fragtraj {

class EntryOverrides {
 public:
  // From "NAME=TEXT" items; throws CaseInputError for an unknown name or a
  // text the form would not take.
  explicit EntryOverrides(const std::vector<std::string>& sets);
  bool covers(std::size_t entry) const { return texts_[entry].has_value(); }
  // Replaces the overridden entries of C.
  void apply(Case& c) const;

 private:
  std::array<std::optional<std::string>, entryCount> texts_;
  EntryValues values_{};
};

// Stores TEXT as entry ENTRY of C with the value the form would store for it;
// false when the form's checker refuses the whole text.
bool storeEntry(Case& c, std::size_t entry, std::string_view text);

// The refusal line for a refused cell.
std::string refusedCell(std::string_view where, std::string_view column, std::string_view text);

}  // namespace fragtraj

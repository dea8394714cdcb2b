// Entries a user may have meant otherwise: values no real case holds, most
// often a unit mistaken (humidity in per cent, pressure in hPa, mass in
// grams). The run is the same with or without them; they are only said.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/entries.h"

namespace fragtraj {

struct EntryWarning {
  std::string_view kind;  // the entry's name, or "empty_cell": one warning of each kind per case
  std::string text;       // what is odd and what may have been meant, in words
};

// A case's warnings and, for its record, their texts with "; " between.
class EntryWarnings {
 public:
  void add(EntryWarning warning);
  const std::vector<EntryWarning>& all() const { return all_; }
  std::string_view text() const { return text_; }
  bool empty() const { return all_.empty(); }

 private:
  std::vector<EntryWarning> all_;
  std::string text_;
};

// The values a real case of ENTRY holds and what a value past them may have
// meant; nothing for an entry without such bounds.
struct PlausibleRange {
  float least;
  float greatest;
  std::string_view unit;  // after the value, with its leading blank
  std::string_view hint;
};
std::optional<PlausibleRange> plausibleRange(std::string_view entry);

// The warnings ENTRIES give, in the form's order of their entries.
EntryWarnings entryWarnings(const EntryValues& entries);

// The entries given as empty (or blank) texts, which the form takes as 0; none
// when every text holds something.
std::optional<EntryWarning> emptyEntriesWarning(const std::array<std::string, entryCount>& texts);

}  // namespace fragtraj

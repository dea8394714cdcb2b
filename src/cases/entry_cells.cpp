// A cell is the text a user would type: the form's checker on the whole text.
// A text the checker refuses is not cut down as typing would cut it.
#include "cases/entry_cells.h"

#include "base/entry_check.h"

namespace fragtraj {

EntryOverrides::EntryOverrides(const std::vector<std::string>& sets) {
  for (const std::string& item : sets) {
    const std::size_t equals = item.find('=');
    const std::string name = item.substr(0, equals);
    const std::optional<std::size_t> entry = entryIndex(name);
    if (equals == std::string::npos || !entry)
      throw CaseInputError("--set " + quotedForMessage(item) +
                           ": expected NAME=TEXT with NAME one of the fourteen entry names");
    const std::string text = item.substr(equals + 1);
    const EntryCheck check = checkEntry(text);
    if (!check.accepted)
      throw CaseInputError("--set " + name + ": " + quotedForMessage(text) + " is not a number");
    texts_[*entry] = text;
    values_[*entry] = check.value;
  }
}

void EntryOverrides::apply(Case& c) const {
  for (std::size_t entry = 0; entry < entryCount; ++entry) {
    if (!texts_[entry]) continue;
    c.texts[entry] = *texts_[entry];
    c.values[entry] = values_[entry];
  }
}

bool storeEntry(Case& c, std::size_t entry, std::string_view text) {
  c.texts[entry].assign(text);  // kept as given, refused or not
  const EntryCheck check = checkEntry(text);
  c.values[entry] = check.value;
  return check.accepted;
}

std::string refusedCell(std::string_view where, std::string_view column, std::string_view text) {
  std::string line(where);
  line += ": ";
  line += column;
  line += ": ";
  line += quotedForMessage(text);
  line += " is not a number";
  return line;
}

}  // namespace fragtraj

// A record's fields as the help and the guide list them: the fourteen
// entries and a run's result fields, where a record holds them whole, are one
// item each ("the fourteen entries", "the case result fields").
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "records/field_table.h"

namespace fragtraj {

struct FieldDoc {
  std::string name;     // a field's name, or the group's words
  std::string kind;     // empty for a group
  std::string meaning;
  bool group = false;
};

std::vector<FieldDoc> documentedFields(std::span<const FieldInfo> infos);

// A Markdown table: | field | kind | meaning |, one row per field or group.
std::string markdownFieldTable(std::span<const FieldInfo> infos);

// "name, name, the fourteen entries, ..." (CSV fields only), broken into
// lines of 80 with the first starting LEAD characters in.
std::string helpFieldList(std::span<const FieldInfo> infos, std::size_t lead);

}  // namespace fragtraj

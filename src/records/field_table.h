// Tables of record fields: each field's name, kind and meaning, and how its
// value is read from the record's source. Every command writes its records,
// the Python module names its columns and the help lists its fields from
// these tables, so a new field is one line in one table.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/fault_state.h"

namespace fragtraj {

enum class FieldKind {
  single,  // a float as the program computes it
  double_, // a double
  flown,   // a quantity of the flight: the calculator's single, the accurate flight's double
  whole,   // a whole number
  text,    // a word or a text as given
  list,    // faults, or the report's rows (JSON Lines only)
  object,  // members of its own (a JSON document's groups, as the field's summary has)
};

// "single", "double", "flown", "whole", "text", "list" or "object".
std::string_view kindName(FieldKind kind);

struct FieldInfo {
  std::string_view name;
  FieldKind kind;
  std::string_view meaning;
  bool csv = true;  // false: a JSON Lines member only (the report's rows)
};

// A field's value in one record; std::monostate when there is none (an empty
// cell in CSV, null in JSON).
using FieldValue = std::variant<std::monostate, float, double, long, std::string_view,
                                std::span<const std::string>, std::span<const FaultRecord>>;

// No value: an empty cell or null.
inline constexpr std::monostate absent{};

template <typename Source>
struct Field {
  FieldInfo info;
  std::function<FieldValue(const Source&)> value;
};

// The class a pointer to member belongs to.
template <typename>
struct MemberClass;
template <typename Class, typename Member>
struct MemberClass<Member Class::*> {
  using type = Class;
};
template <auto member>
using MemberClassOf = typename MemberClass<decltype(member)>::type;

// VALUE, or what it points at.
template <typename T>
const auto& followed(const T& value) {
  if constexpr (std::is_pointer_v<T>)
    return *value;
  else
    return value;
}

// What the chain of members FIRST, REST... reaches from SOURCE, each pointer on
// the way followed: reach<&CurveRow::point> is *row.point.
template <auto first, auto... rest>
const auto& reach(const MemberClassOf<first>& source) {
  const auto& value = followed(source.*first);
  if constexpr (sizeof...(rest) == 0)
    return value;
  else
    return reach<rest...>(value);
}

// A field whose value is a member of the record as it stands, reached as
// reach() does: fieldOf<&RingRow::inner>. Whole numbers of any width are
// written as long; anything that computes stays a function of its own.
template <auto first, auto... rest>
FieldValue fieldOf(const MemberClassOf<first>& source) {
  const auto& value = reach<first, rest...>(source);
  using Value = std::remove_cvref_t<decltype(value)>;
  static_assert(!std::is_same_v<Value, bool>, "a flag is written as a whole number: say which");
  if constexpr (std::is_integral_v<Value>)
    return static_cast<long>(value);
  else
    return value;
}

// The fields of one record type in output order. The carried-through columns
// of the input (not known until it is open) go before field CARRIED_AT.
template <typename Source>
struct FieldTable {
  std::vector<Field<Source>> fields;
  std::size_t carriedAt = 0;
};

// The fields of PART, read from what PART_OF finds in a larger record.
template <typename Source, typename Part, typename PartOf>
void appendPart(FieldTable<Source>& table, const FieldTable<Part>& part, PartOf partOf) {
  for (const Field<Part>& field : part.fields)
    table.fields.push_back({field.info, [get = field.value, partOf](const Source& source) {
                              return get(partOf(source));
                            }});
}

// The names of TABLE's fields with CARRIED in their place; CSV only: without
// the JSON-only fields.
template <typename Source>
std::vector<std::string> fieldNames(const FieldTable<Source>& table,
                                    std::span<const std::string> carried = {}, bool csv = false) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i <= table.fields.size(); ++i) {
    if (i == table.carriedAt) names.insert(names.end(), carried.begin(), carried.end());
    if (i == table.fields.size()) break;
    if (!csv || table.fields[i].info.csv) names.emplace_back(table.fields[i].info.name);
  }
  return names;
}

// The names, kinds and meanings alone, for the help and the Python module.
template <typename Source>
std::vector<FieldInfo> fieldInfos(const FieldTable<Source>& table) {
  std::vector<FieldInfo> infos;
  for (const Field<Source>& field : table.fields) infos.push_back(field.info);
  return infos;
}

// NAMES as one text "a, b, c" broken into lines of at most WIDTH, each line
// but the last ending in a comma; the first line starts LEAD characters in.
std::string wrappedNames(std::span<const std::string> names, std::size_t lead, std::size_t width = 80);

}  // namespace fragtraj

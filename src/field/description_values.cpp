// The checks of a description's keys, shared by the readers of its parts.
#include "field/description_values.h"

#include "base/json_check.h"
#include "field/field_description.h"
#include "base/number_text.h"

namespace fragtraj::field {

using nlohmann::json;

// Checks a description's JSON values and returns them ready for use. Each check that fails ends in
// fail, which throws with the key's path, so a caller gets a usable value or an exception and has
// no status to test. A reader such as exposure calls requireObject first, then onlyKeys, then
// required with number or numberAtLeast.
[[noreturn]] void fail(const std::string& path, const std::string& message) {
  throw FieldDescriptionError(path, message);
}

void requireObject(const json& value, const std::string& path) {
  if (!value.is_object()) fail(path, "must be an object");
}

void onlyKeys(const json& object, const std::string& path,
              std::initializer_list<std::string_view> allowed) {
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const std::string_view name : allowed) known = known || key == name;
    if (!known) fail(childPath(path, key), "unknown key");
  }
}

// The reference points into OBJECT and lives no longer than it does. A key present with the value
// null counts as found.
const json& required(const json& object, std::string_view key, const std::string& path) {
  const auto found = object.find(std::string(key));
  if (found == object.end()) fail(childPath(path, key), "missing");
  return *found;
}

double number(const json& value, const std::string& path) {
  if (!value.is_number()) fail(path, "must be a number");
  return value.get<double>();
}

double numberAtLeast(const json& value, const std::string& path, double least, bool strict) {
  const double x = number(value, path);
  // The comparisons are negated so that a NaN fails as well. With LEAST 0 and STRICT, 0 is refused
  // and 0.1 passes.
  if (strict ? !(x > least) : !(x >= least)) {
    if (least == 0) fail(path, strict ? "must be positive" : "must not be negative");
    fail(path, std::string(strict ? "must exceed " : "must be at least ") + shortestText(least));
  }
  return x;
}

}  // namespace fragtraj::field

// The checks every key of a description goes through: each fault thrown as
// a FieldDescriptionError naming the key path, in one line.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace fragtraj::field {

[[noreturn]] void fail(const std::string& path, const std::string& message);

void requireObject(const nlohmann::json& value, const std::string& path);
void onlyKeys(const nlohmann::json& object, const std::string& path, std::initializer_list<std::string_view> allowed);
const nlohmann::json& required(const nlohmann::json& object, std::string_view key, const std::string& path);
double number(const nlohmann::json& value, const std::string& path);
// At least LEAST, or above it when STRICT.
double numberAtLeast(const nlohmann::json& value, const std::string& path, double least, bool strict);

}  // namespace fragtraj::field

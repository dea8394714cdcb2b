// Message texts of the error family.
#include "records/command_errors.h"

#include <cstring>

namespace fragtraj {

UsageError::UsageError(std::string_view option, std::string_view expected, std::string_view given)
    : CommandError(std::string(option) + ": " + expectedNot(expected, given)) {}

std::string expectedNot(std::string_view expected, std::string_view given) {
  // An empty text would vanish from the line; quotes show it.
  const std::string shown = given.empty() ? "\"\"" : printableText(given);
  return "expected " + std::string(expected) + ", not " + shown;
}

std::string systemFailure(std::string_view verb, std::string_view name, int errnoValue) {
  return "cannot " + std::string(verb) + ' ' + printableText(name) + ": " + std::strerror(errnoValue);
}

std::string printableText(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += c;
    } else {
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 15];
    }
  }
  return shown;
}

std::string quotedForMessage(std::string_view text) {
  std::string shown = printableText(text);
  for (std::size_t at = 0; (at = shown.find('"', at)) != std::string::npos; at += 4)
    shown.replace(at, 1, "\\x22");
  return '"' + shown + '"';
}

}  // namespace fragtraj

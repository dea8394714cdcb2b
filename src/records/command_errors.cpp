// Message texts of the error family.
#include "records/command_errors.h"

#include <cstring>

namespace fragtraj {

UsageError::UsageError(std::string_view option, std::string_view expected, std::string_view given)
    : CommandError(std::string(option) + ": " + expectedNot(expected, given)) {}

std::string expectedNot(std::string_view expected, std::string_view given) {
  // An empty text would vanish from the line; quotes show it.
  const std::string shown = given.empty() ? quotedForMessage(given) : printableText(given);
  return "expected " + std::string(expected) + ", not " + shown;
}

std::string systemFailure(std::string_view verb, std::string_view name, int errnoValue) {
  return "cannot " + std::string(verb) + ' ' + printableText(name) + ": " + std::strerror(errnoValue);
}

}  // namespace fragtraj

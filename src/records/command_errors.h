// The one family of errors a command gives up with: each is one line on
// standard error, naming what was wrong, and exit status 2. Options refused
// by their syntax read "--option: expected ..., not ..."; an input or output
// that fails names its file and the system's reason.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "base/message_text.h"

namespace fragtraj {

class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An option given in a way the command cannot use.
class UsageError : public CommandError {
 public:
  UsageError(std::string_view option, std::string_view expected, std::string_view given);
};

// An input that cannot be read or used.
class InputError : public CommandError {
 public:
  using CommandError::CommandError;
};

// An output that cannot be written.
class OutputError : public CommandError {
 public:
  using CommandError::CommandError;
};

// The reader of standard output went away (a closed pipe): not an error, the
// command ends with what it has done.
struct OutputClosed {};

// "expected EXPECTED, not GIVEN", GIVEN made printable.
std::string expectedNot(std::string_view expected, std::string_view given);

// "cannot VERB NAME: the system's reason for ERRNO_VALUE", NAME made printable.
std::string systemFailure(std::string_view verb, std::string_view name, int errnoValue);

}  // namespace fragtraj

// The check of a typed number text and the single-precision value it stands for.
// Pure text rules: no screen or keyboard code here.
#pragma once

#include <string_view>

namespace fragtraj {

struct EntryCheck {
  bool accepted = false;  // the text is a number, or the beginning of one
  float value = 0.0f;     // the number to store; 0 for a refused text
};

// Splits off a quoted value, then checks the value text as a based (&H, &O) or
// decimal number for a single-precision target.
EntryCheck checkEntry(std::string_view typedText);

}  // namespace fragtraj

// A short digest of a text, to tell two inputs apart in what a run writes
// (a description, a drag table): not a guard against a forger.
#pragma once

#include <string>
#include <string_view>

namespace fragtraj {

// FNV-1a, 64 bits, of TEXT's bytes as 16 lower-case hex digits.
std::string fnv1a64Hex(std::string_view text);

}  // namespace fragtraj

// A short digest of a text, to tell two inputs apart in what a run writes
// (a description, a drag table): not a guard against a forger.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fragtraj {

// FNV-1a, 64 bits, of TEXT's bytes, and as 16 lower-case hex digits.
std::uint64_t fnv1a64(std::string_view text);
std::string fnv1a64Hex(std::string_view text);

}  // namespace fragtraj

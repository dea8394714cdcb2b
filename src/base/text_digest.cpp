/*
 * Folds a text's bytes in order into one hash, which the hex form prints zero-padded.
 */
#include "base/text_digest.h"

#include <cstdint>
#include <cstdio>

namespace fragtraj {

std::uint64_t fnv1a64(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Unsigned, as a negative char would sign-extend into the hash's upper bits.
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string fnv1a64Hex(std::string_view text) {
  // Sixteen digits and the NUL.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(fnv1a64(text)));
  return digits;
}

}  // namespace fragtraj

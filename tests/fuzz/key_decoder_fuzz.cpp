// Random bytes into the pipe and terminal key decoder: every key it makes is
// well formed, nothing it holds grows, and a flush always leaves it at rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "displays/common/key_decoder.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkKeys(const fragtraj::DecodedKeys& keys) {
  check(keys.count >= 0 && keys.count <= 3);
  for (int i = 0; i < keys.count; ++i) {
    const fragtraj::Key key = keys.keys[i];
    // Line ends arrive as Enter only.
    check(key.character != '\n');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bool byte127IsBackspace : {false, true}) {
    fragtraj::KeyDecoder decoder(byte127IsBackspace);
    std::size_t keys = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const fragtraj::DecodedKeys out = decoder.feed(data[i]);
      checkKeys(out);
      keys += static_cast<std::size_t>(out.count);
      for (int k = 0; k < out.count; ++k)
        check(!byte127IsBackspace || out.keys[k].character != 127 || out.keys[k].scanCode != 0);
    }
    const fragtraj::DecodedKeys rest = decoder.flush();
    checkKeys(rest);
    keys += static_cast<std::size_t>(rest.count);
    check(!decoder.midSequence());
    check(keys <= 2 * size + 1);  // never more keys than bytes can account for
  }
  return 0;
}

// The 8 x 16 glyphs of code page 437 that the window draws; generated data only.
#pragma once

#include <cstdint>

namespace fragtraj {

// One byte per pixel row, row 0 at the top, bit 7 the leftmost pixel.
extern const std::uint8_t vgaGlyphs[256][16];

}  // namespace fragtraj

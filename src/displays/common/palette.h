// The screen's 16 colours, numbered blue-first as the attribute bits are.
#pragma once

#include <array>
#include <cstdint>

namespace fragtraj {

struct Rgb {
  int red, green, blue;
};

inline constexpr std::array<Rgb, 16> consolePalette = {{
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}}};

// A colour as an opaque 0xAARRGGBB pixel.
constexpr std::uint32_t argbPixel(Rgb colour) {
  return 0xFF000000u | static_cast<std::uint32_t>(colour.red) << 16 |
         static_cast<std::uint32_t>(colour.green) << 8 | static_cast<std::uint32_t>(colour.blue);
}

}  // namespace fragtraj

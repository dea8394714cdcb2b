// The window's picture, painted from frames.
#include "displays/window/window_render.h"

#include <algorithm>

#include "displays/common/palette.h"
#include "displays/window/vga_glyphs.h"

namespace fragtraj {

namespace {

// Draws console cells into a pixel picture. paint packs what a cell shows, blink state and cursor
// included, into one number and compares it with the number kept from the last paint; only where
// they differ is the cell drawn anew and its rectangle joined to the area returned. The picture
// and the kept numbers must therefore change together.
constexpr std::array<std::uint32_t, 16> pixelPalette = [] {
  std::array<std::uint32_t, 16> pixels{};
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = argbPixel(consolePalette[i]);
  return pixels;
}();

constexpr std::uint8_t blinkBit = 0x80;
constexpr std::uint32_t glyphHidden = 1u << 16;  // a blinking character in its off phase
constexpr std::uint32_t cursorHere = 1u << 17;
constexpr std::uint32_t neverShown = ~0u;        // no cell looks like this

// Bits 0 to 7 hold the character, 8 to 15 the attribute, 16 and 17 the two flags. Whatever
// paintCell draws from must be in here, or a change of it would go unpainted.
std::uint32_t lookOf(Cell cell, bool glyphShown, bool cursor) {
  return cell.character | (std::uint32_t{cell.attribute} << 8) | (glyphShown ? 0 : glyphHidden) |
         (cursor ? cursorHere : 0);
}

void paintCell(std::uint32_t look, std::uint32_t* topLeft) {
  const std::uint8_t character = look & 0xFF;
  const std::uint8_t attribute = (look >> 8) & 0xFF;
  const std::uint32_t foreground = pixelPalette[attribute & 0x0F];
  // Attribute 0x9E splits into foreground 14, background 1 and the blink bit; the mask 0x07 keeps
  // that bit out of the background colour.
  const std::uint32_t background = pixelPalette[(attribute >> 4) & 0x07];
  // Bytes 0 and 255 show blank, whatever the font holds for them.
  const bool blank = (look & glyphHidden) || character == 0 || character == 255;
  for (int y = 0; y < cellHeight; ++y) {
    std::uint8_t bits = blank ? 0 : vgaGlyphs[character][y];
    // Set after the blanking, so the cursor line also shows in a cell whose glyph is hidden.
    if (y == cursorPixelRow && (look & cursorHere)) bits = 0xFF;
    std::uint32_t* pixel = topLeft + y * pictureWidth;
    for (int x = 0; x < cellWidth; ++x) pixel[x] = (bits & (0x80 >> x)) ? foreground : background;
  }
}

int cursorIndex(const Frame& frame, BlinkPhase phase) {
  if (!frame.cursorVisible || !phase.cursorShown) return -1;
  if (frame.cursorRow < 1 || frame.cursorRow > screenRows || frame.cursorColumn < 1 ||
      frame.cursorColumn > screenColumns)
    return -1;
  return TextScreen::index(frame.cursorRow, frame.cursorColumn);
}

}  // namespace

BlinkPhase blinkPhaseAt(std::uint64_t frameNumber) {
  // Frame 8 hides the cursor, frame 16 shows it again and hides the blinking text; the whole
  // pattern repeats after 32 frames.
  return BlinkPhase{(frameNumber / 8) % 2 == 0, (frameNumber / 16) % 2 == 0};
}

void PixelArea::include(const PixelArea& other) {
  if (other.empty()) return;
  // A fresh area sits at 0,0, and taking the minimum with it would stretch the result to the top
  // left corner.
  if (empty()) {
    *this = other;
    return;
  }
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

PicturePainter::PicturePainter()
    : picture_(static_cast<std::size_t>(pictureWidth) * pictureHeight) {
  shown_.fill(neverShown);
}

PixelArea PicturePainter::paint(const Frame& frame, BlinkPhase phase) {
  const int cursor = cursorIndex(frame, phase);
  blinks_ = frame.cursorVisible;
  PixelArea changed;
  for (int index = 0; index < screenRows * screenColumns; ++index) {
    const Cell cell = frame.cells[index];
    const bool blinking = (cell.attribute & blinkBit) != 0;
    // Noted before unchanged cells are skipped, since a blinking cell counts even when its look is
    // the same as in the last frame.
    blinks_ = blinks_ || blinking;
    const std::uint32_t look = lookOf(cell, !blinking || phase.blinkingTextShown, index == cursor);
    if (look == shown_[index]) continue;
    shown_[index] = look;
    const int left = (index % screenColumns) * cellWidth;
    const int top = (index / screenColumns) * cellHeight;
    paintCell(look, picture_.data() + top * pictureWidth + left);
    changed.include(PixelArea{left, top, left + cellWidth, top + cellHeight});
  }
  return changed;
}

}  // namespace fragtraj

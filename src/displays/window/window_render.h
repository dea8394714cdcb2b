// Paints console frames into the window's 640 x 400 picture: glyphs, palette,
// attribute bits and the cursor, repainting only the cells whose look changed.
// Pixels only; no SDL and no timing here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/frame_mailbox.h"

namespace fragtraj {

inline constexpr int cellWidth = 8;
inline constexpr int cellHeight = 16;
inline constexpr int pictureWidth = screenColumns * cellWidth;  // 640
inline constexpr int pictureHeight = screenRows * cellHeight;   // 400
inline constexpr int cursorPixelRow = 14;                       // the 15th of a cell's 16 rows

// What blinks: the cursor (8 frames on, 8 off) and characters with attribute
// bit 7, the foregrounds 16..31 (16 on, 16 off).
struct BlinkPhase {
  bool cursorShown = true;
  bool blinkingTextShown = true;
};

BlinkPhase blinkPhaseAt(std::uint64_t frameNumber);

// A rectangle of pixels, right and bottom excluded.
struct PixelArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  void include(const PixelArea& other);
};

// Row by row, pictureWidth pixels a row.
using Picture = std::vector<std::uint32_t>;

class PicturePainter {
 public:
  PicturePainter();
  // Brings the picture up to date with the frame; returns the area that changed.
  PixelArea paint(const Frame& frame, BlinkPhase phase);
  const Picture& picture() const { return picture_; }
  // Whether the picture would change with the blink phase.
  bool blinks() const { return blinks_; }

 private:
  Picture picture_;
  std::array<std::uint32_t, screenRows * screenColumns> shown_;  // each cell's look, packed
  bool blinks_ = false;
};

}  // namespace fragtraj

// The window's picture: glyph pixels in the palette's colours, the attribute's
// bits, the blank bytes, the cursor's line and blink, and painting only changes.
#include "displays/window/window_render.h"

#include <gtest/gtest.h>

#include "displays/common/palette.h"
#include "displays/window/vga_glyphs.h"

namespace fragtraj {
namespace {

// Pixels are 0xAARRGGBB with full alpha. These values are written out instead of being read from
// consolePalette, so a wrong palette entry makes a test fail.
constexpr std::uint32_t black = 0xFF000000, grey = 0xFFAAAAAA, blue = 0xFF0000AA;
constexpr std::uint32_t yellow = 0xFFFFFF55;  // colour 14: 255, 255, 85

// Rows and columns count from 1, x and y from 0 inside the cell. The top left pixel of row 3,
// column 10 is at 2 * 16 * 640 + 9 * 8 = 20552.
std::uint32_t pixel(const PicturePainter& painter, int row, int column, int x, int y) {
  return painter.picture()[((row - 1) * cellHeight + y) * pictureWidth + (column - 1) * cellWidth + x];
}

// Whether the cell shows exactly these glyph rows in these colours.
void expectCell(const PicturePainter& painter, int row, int column, const std::uint8_t* rows,
                std::uint32_t foreground, std::uint32_t background) {
  // Bit 0x80 is the leftmost pixel. ASSERT leaves this helper at the first wrong pixel, so a bad
  // cell gives one message instead of up to 128, and the calling test goes on.
  for (int y = 0; y < cellHeight; ++y)
    for (int x = 0; x < cellWidth; ++x)
      ASSERT_EQ(pixel(painter, row, column, x, y), (rows[y] & (0x80 >> x)) ? foreground : background)
          << "row " << row << " column " << column << " pixel " << x << "," << y;
}

const std::uint8_t blankRows[cellHeight] = {};

// All other cells stay as in a default Frame, so painting this after a default one changes a
// single cell.
Frame frameWith(int row, int column, Cell cell) {
  Frame frame;
  frame.cells[TextScreen::index(row, column)] = cell;
  return frame;
}

TEST(WindowRender, TheFirstPaintCoversTheWholePictureAndAnUnchangedFrameNothing) {
  PicturePainter painter;
  const Frame frame;
  const PixelArea first = painter.paint(frame, BlinkPhase{});
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(first.top, 0);
  EXPECT_EQ(first.right, 640);
  EXPECT_EQ(first.bottom, 400);
  for (std::uint32_t p : painter.picture()) ASSERT_EQ(p, black);
  EXPECT_TRUE(painter.paint(frame, BlinkPhase{}).empty());
}

TEST(WindowRender, AGlyphIsDrawnInItsAttributesColoursAndOnlyItsCellIsRepainted) {
  PicturePainter painter;
  // Without this paint the next one would be the first and would report the whole picture as
  // changed.
  painter.paint(Frame{}, BlinkPhase{});
  const PixelArea changed = painter.paint(frameWith(3, 10, Cell{'A', 0x1E}), BlinkPhase{});
  // The right and bottom edges are exclusive: column 10 covers pixels 72 to 79, so right is 80.
  EXPECT_EQ(changed.left, 9 * 8);
  EXPECT_EQ(changed.top, 2 * 16);
  EXPECT_EQ(changed.right, 10 * 8);
  EXPECT_EQ(changed.bottom, 3 * 16);
  expectCell(painter, 3, 10, vgaGlyphs['A'], yellow, blue);
  expectCell(painter, 3, 11, blankRows, grey, black);
}

TEST(WindowRender, BackgroundTakesBitsFourToSixOnlyAndBytes0And255AreBlank) {
  // In 0x97 bit 7 is the blink bit: the background is 9 & 7 = 1, blue, not colour 9. The x must
  // still be visible, so a default BlinkPhase has to show blinking text.
  for (const Cell cell : {Cell{'x', 0x97}, Cell{0, 0x1F}, Cell{255, 0x1F}, Cell{32, 0x10}}) {
    PicturePainter painter;
    painter.paint(frameWith(1, 1, cell), BlinkPhase{});
    const std::uint8_t* rows = (cell.character == 0 || cell.character == 255) ? blankRows
                                                                              : vgaGlyphs[cell.character];
    expectCell(painter, 1, 1, rows, argbPixel(consolePalette[cell.attribute & 0x0F]),
               argbPixel(consolePalette[(cell.attribute >> 4) & 7]));
  }
}

TEST(WindowRender, TheCursorIsTheFifteenthPixelRowInTheCellsForegroundWhileShown) {
  Frame frame = frameWith(4, 7, Cell{'g', 0x0E});
  frame.cursorRow = 4;
  frame.cursorColumn = 7;
  frame.cursorVisible = true;
  std::uint8_t withCursor[cellHeight];
  std::copy(vgaGlyphs['g'], vgaGlyphs['g'] + cellHeight, withCursor);
  // Index 14 counts from 0. The line fills all eight pixels, whatever the glyph has in that row.
  withCursor[14] = 0xFF;

  PicturePainter painter;
  painter.paint(frame, BlinkPhase{true, true});
  expectCell(painter, 4, 7, withCursor, yellow, black);
  EXPECT_TRUE(painter.blinks());

  // The frame is the same and only the phase differs, so the painter has to compare the phase as
  // well to find this cell.
  const PixelArea off = painter.paint(frame, BlinkPhase{false, true});
  EXPECT_EQ(off.left, 6 * 8);
  EXPECT_EQ(off.right, 7 * 8);
  expectCell(painter, 4, 7, vgaGlyphs['g'], yellow, black);

  // A cursor hidden by the frame stays hidden even in a phase that would show it, and no longer
  // gives a reason to blink.
  frame.cursorVisible = false;
  painter.paint(frame, BlinkPhase{true, true});
  expectCell(painter, 4, 7, vgaGlyphs['g'], yellow, black);
  EXPECT_FALSE(painter.blinks());
}

TEST(WindowRender, TheCursorBlinksEightFramesOnEightOffAndBlinkingTextSixteen) {
  // 64 frames hold four cursor cycles of 16 and two text cycles of 32, so the wrap back to shown
  // is covered for both.
  for (std::uint64_t frame = 0; frame < 64; ++frame) {
    EXPECT_EQ(blinkPhaseAt(frame).cursorShown, frame % 16 < 8) << frame;
    EXPECT_EQ(blinkPhaseAt(frame).blinkingTextShown, frame % 32 < 16) << frame;
  }
}

TEST(WindowRender, AttributeBit7MakesTheCharacterBlink) {
  const Frame frame = frameWith(2, 2, Cell{'Q', 0x87});
  PicturePainter painter;
  painter.paint(frame, BlinkPhase{true, true});
  expectCell(painter, 2, 2, vgaGlyphs['Q'], grey, black);
  EXPECT_TRUE(painter.blinks());
  // The cursor phase stays on while the text phase goes off, which shows that bit 7 follows the
  // text phase. Only the glyph vanishes; the background stays.
  painter.paint(frame, BlinkPhase{true, false});
  expectCell(painter, 2, 2, blankRows, grey, black);
}

}  // namespace
}  // namespace fragtraj

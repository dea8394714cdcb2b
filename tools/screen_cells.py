"""Reads the 80 x 25 cells back out of a picture of the window: each 8 x 16
cell is matched against the glyph table the program is built with."""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
GLYPH_SOURCE = os.path.join(HERE, "..", "src", "displays", "window", "vga_glyphs.cpp")

COLUMNS, ROWS = 80, 25
CELL_WIDTH, CELL_HEIGHT = 8, 16
WIDTH, HEIGHT = COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT
CURSOR_ROW = 14  # the 15th pixel row of a cell

PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]

# Code page 437's graphic glyphs for the control bytes, as the screen shows them.
LOW_GLYPHS = ("\u0020\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642"
              "\u2640\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8"
              "\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")


def load_glyphs(path=GLYPH_SOURCE):
    """The 256 glyphs of the program's table, each a tuple of 16 row bytes."""
    with open(path, encoding="ascii") as f:
        rows = re.findall(r"^\s*\{((?:0x[0-9A-F]{2},?\s*){16})\},", f.read(), re.M)
    glyphs = [tuple(int(v, 16) for v in re.findall(r"0x([0-9A-F]{2})", r)) for r in rows]
    if len(glyphs) != 256:
        raise ValueError(f"{path}: {len(glyphs)} glyphs, not 256")
    return glyphs


def screen_character(byte):
    """A cell byte as the pipe display writes it: code page 437 in Unicode."""
    if byte in (0, 255):
        return " "
    if byte < 32:
        return LOW_GLYPHS[byte]
    if byte == 127:
        return "\u2302"
    return bytes([byte]).decode("cp437")


class Decoder:
    def __init__(self, glyphs=None):
        glyphs = glyphs or load_glyphs()
        self.by_rows = {}
        self.by_rows_without_cursor_row = {}
        # Blank glyphs (0, 32, 255) all read as 32; otherwise the first byte wins.
        for byte in [32] + list(range(256)):
            rows = glyphs[byte]
            self.by_rows.setdefault(rows, byte)
            self.by_rows_without_cursor_row.setdefault(rows[:CURSOR_ROW] + rows[CURSOR_ROW + 1:], byte)

    def decode(self, picture):
        """picture: WIDTH * HEIGHT palette indices, row by row.
        Returns (cells, cursor): cells[row][column] = (byte, attribute or None for
        a blank cell whose foreground cannot be seen); cursor = (row, column)
        counted from 1 where the underline cursor is drawn, or None."""
        cells, cursor = [], None
        for row in range(ROWS):
            line = []
            for column in range(COLUMNS):
                cell, has_cursor = self.decode_cell(picture, row, column)
                if has_cursor:
                    cursor = (row + 1, column + 1)
                line.append(cell)
            cells.append(line)
        return cells, cursor

    def decode_cell(self, picture, row, column):
        top = row * CELL_HEIGHT * WIDTH + column * CELL_WIDTH
        pixels = [picture[top + y * WIDTH: top + y * WIDTH + CELL_WIDTH] for y in range(CELL_HEIGHT)]
        colours = sorted({p for line in pixels for p in line})
        if len(colours) == 1:
            return (32, None), False
        if len(colours) > 2:
            raise ValueError(f"cell {row + 1},{column + 1} holds {len(colours)} colours")
        # Prefer a black background: the screens use nothing else.
        for foreground, background in ((colours[1], colours[0]), (colours[0], colours[1])):
            rows = tuple(sum(0x80 >> x for x, p in enumerate(line) if p == foreground)
                         for line in pixels)
            attribute = background * 16 + foreground
            if rows in self.by_rows:
                return (self.by_rows[rows], attribute), False
            if rows[CURSOR_ROW] == 0xFF:
                rest = rows[:CURSOR_ROW] + rows[CURSOR_ROW + 1:]
                if rest in self.by_rows_without_cursor_row:
                    return (self.by_rows_without_cursor_row[rest], attribute), True
        raise ValueError(f"cell {row + 1},{column + 1} matches no glyph")


def palette_indices(rgb_pixels):
    """(r, g, b) tuples to palette indices; a colour outside the palette is an error."""
    index = {colour: i for i, colour in enumerate(PALETTE)}
    try:
        return [index[p] for p in rgb_pixels]
    except KeyError as e:
        raise ValueError(f"colour {e.args[0]} is not in the palette") from None


def screen_rows(cells):
    """The rows as the pipe display writes them: Unicode, trailing spaces removed."""
    return ["".join(screen_character(byte) for byte, _ in line).rstrip() for line in cells]

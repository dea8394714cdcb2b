"""A report as A4 pages drawn by matplotlib (PdfPages): text flowed down the
page, tables in a fixed-width face so that their columns line up, the field
map on a page of its own, each page footed with the title and its number.
Fonts are embedded as TrueType, so the text can be searched and extracted."""

import textwrap

from ._report_content import MapOf, Table, flat_text

A4 = (210 / 25.4, 297 / 25.4)  # inches
_MARGIN = 0.7 * 72  # points, all round
_WIDTH = A4[0] * 72 - 2 * _MARGIN
_BOTTOM = A4[1] * 72 - _MARGIN - 14  # the footer below
_SANS, _MONO = "DejaVu Sans", "DejaVu Sans Mono"
_BODY, _TABLE = 9.5, 7.6  # font sizes, points
_MONO_ADVANCE = 0.602  # DejaVu Sans Mono's advance, in ems
_SANS_ADVANCE = 0.52   # a generous average for DejaVu Sans text
_MAP_ASPECT = 7.5 / 8  # the field map's height to its width, as it is tuned


class _Pages:
    """Figures of A4 pages, with a cursor going down the current one."""

    def __init__(self):
        self.pages = []
        self.new_page()

    def new_page(self):
        from matplotlib.figure import Figure as MplFigure
        self.figure = MplFigure(figsize=A4)
        self.pages.append(self.figure)
        self.y = _MARGIN

    def room_for(self, height):
        if self.y + height > _BOTTOM and self.y > _MARGIN:
            self.new_page()

    def text(self, x, text, size, *, weight="normal", family=_SANS, align="left", colour="black"):
        self.figure.text((_MARGIN + x) / (A4[0] * 72), 1 - self.y / (A4[1] * 72), text,
                         fontsize=size, fontweight=weight, family=family, ha=align, va="top",
                         color=colour)


def _paragraph(pages, pieces, size=_BODY, colour="black"):
    width = int(_WIDTH / (size * _SANS_ADVANCE))
    for line in textwrap.wrap(flat_text(pieces), width) or [""]:
        pages.room_for(size * 1.45)
        pages.text(0, line, size, colour=colour)
        pages.y += size * 1.45
    pages.y += size * 0.6


def _column_widths(table):
    """Characters per column: each as wide as its widest cell, the widest
    text columns narrowed (their cells wrapped) until the table fits."""
    texts = [[flat_text(c) for c in row] for row in table.rows]
    widths = [max([len(h)] + [len(row[c]) for row in texts if c < len(row)])
              for c, h in enumerate(table.header)]
    fits = int(_WIDTH / (_TABLE * _MONO_ADVANCE)) - 2 * len(widths)
    while sum(widths) > fits:
        widest = max((c for c in range(len(widths)) if c not in table.numeric),
                     key=lambda c: widths[c], default=None)
        if widest is None or widths[widest] <= 12:
            break
        widths[widest] -= 1
    return widths


def _table(pages, table):
    widths = _column_widths(table)
    advance = _TABLE * _MONO_ADVANCE
    line = _TABLE * 1.4
    starts = [sum(widths[:c]) * advance + 2 * c * advance for c in range(len(widths))]

    def row(cells, bold=(), header=False):
        wrapped = [textwrap.wrap(text, widths[c]) or [""] for c, text in enumerate(cells)]
        height = max(len(w) for w in wrapped) * line + 2
        pages.room_for(height)
        for c, lines in enumerate(wrapped):
            right = c in table.numeric and not header
            x = starts[c] + (widths[c] * advance if right else 0)
            for k, text in enumerate(lines):
                pages.y += line if k else 0
                pages.text(x, text, _TABLE, family=_MONO, align="right" if right else "left",
                           weight="bold" if header or c in bold else "normal")
            pages.y -= (len(lines) - 1) * line
        pages.y += height

    row(table.header, header=True)
    pages.figure.add_artist(_rule(pages))
    for r, cells in enumerate(table.rows):
        row([flat_text(c) for c in cells], bold={c for rr, c in table.marked if rr == r})
    pages.y += 4
    if table.note:
        _paragraph(pages, table.note, size=8, colour="0.25")


def _rule(pages):
    from matplotlib.lines import Line2D
    y = 1 - (pages.y - 1) / (A4[1] * 72)
    return Line2D([_MARGIN / (A4[0] * 72), 1 - _MARGIN / (A4[0] * 72)], [y, y],
                  linewidth=0.5, color="0.5")


def _map_page(pages, heading, map_figure):
    """The map at the head of a page of its own, in the proportions it is
    drawn for, its section's heading above it; the text flows on below."""
    page_width, page_height = A4[0] * 72, A4[1] * 72
    # Nearly the page's whole width: the map's legend and notes are laid out
    # for the width it is drawn at, 8 inches.
    side, top = 0.3 * 72, _MARGIN + 24
    width = page_width - 2 * side
    height = width * _MAP_ASPECT
    map_figure.set_size_inches(*A4)
    map_figure.get_layout_engine().set(
        rect=(side / page_width, 1 - (top + height) / page_height, width / page_width,
              height / page_height))
    pages.pages.append(map_figure)
    pages.figure = map_figure
    pages.y = _MARGIN
    pages.text(0, heading, 12.5, weight="bold")
    pages.y = top + height + 12


def _foot(pages, title):
    for number, page in enumerate(pages, 1):
        y = 1 - (A4[1] * 72 - _MARGIN + 4) / (A4[1] * 72)
        page.text(_MARGIN / (A4[0] * 72), y, title, fontsize=7.5, color="0.4", va="top",
                  family=_SANS)
        page.text(1 - _MARGIN / (A4[0] * 72), y, f"page {number} of {len(pages)}", fontsize=7.5,
                  color="0.4", va="top", ha="right", family=_SANS)


def write(report, draw_map, file):
    """The report's pages into FILE, a binary file; DRAW_MAP(criterion) is
    the field map of a criterion, a matplotlib Figure."""
    import matplotlib
    from matplotlib.backends.backend_pdf import PdfPages

    with matplotlib.rc_context({"pdf.fonttype": 42}):
        pages = _Pages()
        pages.text(0, report.title, 17, weight="bold")
        pages.y += 30
        _paragraph(pages, report.subtitle)
        for section in report.sections:
            if isinstance(section.blocks[0], MapOf):
                if pages.y == _MARGIN:  # an empty page begun: the map's page instead
                    pages.pages.pop()
                _map_page(pages, section.heading, draw_map(section.blocks[0].criterion))
                continue
            pages.room_for(60)
            pages.y += 8
            pages.text(0, section.heading, 12.5, weight="bold")
            pages.y += 21
            for block in section.blocks:
                if isinstance(block, Table):
                    _table(pages, block)
                else:
                    _paragraph(pages, block)
        if pages.y == _MARGIN:  # nothing came after the last page begun
            pages.pages.pop()
        _foot(pages.pages, report.title)
        metadata = {"Title": report.title, "Creator": "fragtraj report"}
        with PdfPages(file, metadata=metadata) as pdf:
            for page in pages.pages:
                pdf.savefig(page)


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
_MAP_LEAST = 0.85  # of its full size, a map may be drawn below other text (smaller, its key crowds it)


class _Page:
    """A page laid out before it is drawn: what goes on it, and the figure it
    is drawn on (a new one, or a map's whose axes keep to their place)."""

    def __init__(self):
        self.figure = None
        self.artists = []  # (method name of Figure, args, keyword args)

    def draw(self):
        from matplotlib.figure import Figure as MplFigure
        figure = self.figure or MplFigure(figsize=A4)
        for method, args, keywords in self.artists:
            getattr(figure, method)(*args, **keywords)
        return figure


class _Pages:
    """A4 pages, with a cursor going down the current one."""

    def __init__(self):
        self.pages = []
        self.new_page()

    def new_page(self):
        self.page = _Page()
        self.pages.append(self.page)
        self.y = _MARGIN

    def room_for(self, height):
        if self.y + height > _BOTTOM and self.y > _MARGIN:
            self.new_page()

    def text(self, x, text, size, *, weight="normal", family=_SANS, align="left", colour="black"):
        self.page.artists.append(("text", ((_MARGIN + x) / (A4[0] * 72), 1 - self.y / (A4[1] * 72), text),
                                  {"fontsize": size, "fontweight": weight, "family": family,
                                   "ha": align, "va": "top", "color": colour,
                                   "parse_math": False}))  # a "$" in a title is a dollar

    def rule(self):
        from matplotlib.lines import Line2D
        y = 1 - (self.y - 1) / (A4[1] * 72)
        self.page.artists.append(("add_artist", (Line2D(
            [_MARGIN / (A4[0] * 72), 1 - _MARGIN / (A4[0] * 72)], [y, y], linewidth=0.5,
            color="0.5"),), {}))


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
        page = pages.page
        pages.room_for(height + (3 * line if header else 0))  # a header keeps a row or two with it
        if pages.page is not page and not header:  # the table goes on on a new page: its header again
            heading()
        for c, lines in enumerate(wrapped):
            right = c in table.numeric and not header
            x = starts[c] + (widths[c] * advance if right else 0)
            for k, text in enumerate(lines):
                pages.y += line if k else 0
                pages.text(x, text, _TABLE, family=_MONO, align="right" if right else "left",
                           weight="bold" if header or c in bold else "normal")
            pages.y -= (len(lines) - 1) * line
        pages.y += height

    def heading():
        row(table.header, header=True)
        pages.rule()

    heading()
    for r, cells in enumerate(table.rows):
        row([flat_text(c) for c in cells], bold={c for rr, c in table.marked if rr == r})
    pages.y += 4
    if table.note:
        _paragraph(pages, table.note, size=8, colour="0.25")


def _map(pages, heading, map_figure):
    """The map in the proportions it is drawn for, its section's heading
    above it: below what the page holds when there is room for most of it,
    else at the head of a new page; the text flows on below it."""
    page_width, page_height = A4[0] * 72, A4[1] * 72
    # Nearly the page's whole width: the map's key and notes are laid out for
    # the width it is drawn at, 8 inches.
    side = 0.3 * 72
    width = page_width - 2 * side
    height = width * _MAP_ASPECT
    if pages.page.figure is not None or pages.y + 24 + _MAP_LEAST * height > _BOTTOM:
        pages.new_page()
    height = min(height, _BOTTOM - pages.y - 24 - 12)
    width = height / _MAP_ASPECT
    pages.text(0, heading, 12.5, weight="bold")
    top = pages.y + 24
    map_figure.set_size_inches(*A4)
    map_figure.get_layout_engine().set(
        rect=((page_width - width) / 2 / page_width, 1 - (top + height) / page_height,
              width / page_width, height / page_height))
    pages.page.figure = map_figure
    pages.y = top + height + 22


def _foot(pages, title):
    y = 1 - (A4[1] * 72 - _MARGIN + 4) / (A4[1] * 72)
    for number, page in enumerate(pages, 1):
        style = {"fontsize": 7.5, "color": "0.4", "va": "top", "family": _SANS, "parse_math": False}
        page.artists += [("text", (_MARGIN / (A4[0] * 72), y, title), style),
                         ("text", (1 - _MARGIN / (A4[0] * 72), y, f"page {number} of {len(pages)}"),
                          {**style, "ha": "right"})]


def write(report, draw_map, file):
    """The report's pages into FILE, a binary file; DRAW_MAP(a MapOf) is its
    map, a matplotlib Figure."""
    import matplotlib
    from matplotlib.backends.backend_pdf import PdfPages

    with matplotlib.rc_context({"pdf.fonttype": 42}):
        pages = _Pages()
        pages.text(0, report.title, 17, weight="bold")
        pages.y += 30
        _paragraph(pages, report.subtitle)
        for section in report.sections:
            if isinstance(section.blocks[0], MapOf):
                _map(pages, section.heading, draw_map(section.blocks[0]))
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
        if not pages.page.artists and pages.page.figure is None:  # begun, never written on
            pages.pages.pop()
        _foot(pages.pages, report.title)
        metadata = {"Title": report.title, "Creator": "fragtraj report"}
        with PdfPages(file, metadata=metadata) as pdf:
            for page in pages.pages:
                pdf.savefig(page.draw())


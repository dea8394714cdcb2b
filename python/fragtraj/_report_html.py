"""A report as one HTML file that needs nothing else: its style and its map
(SVG, text as outlines) are inside it, and its Content-Security-Policy lets
the page fetch nothing. Every number is a <data> element holding the value
the outputs hold, with the text shown."""

import html
import io
import json
import re

from ._report_content import Figure, MapOf, Table

# Control characters have no place in a page (a NUL or an ESC from a title
# would reach a reader's terminal or parser as it is): each is shown as U+FFFD.
_CONTROLS = re.compile("[\x00-\x08\x0b-\x1f\x7f-\x9f]")


def _escaped(text):
    return html.escape(_CONTROLS.sub("\ufffd", text))


# Nothing may be loaded: no script, no font, no picture from anywhere.
_POLICY = "default-src 'none'; style-src 'unsafe-inline'; img-src data:"

_STYLE = """
body { font-family: "DejaVu Sans", sans-serif; font-size: 10.5pt; line-height: 1.4;
       max-width: 186mm; margin: 12mm auto; padding: 0 8mm; color: #111; }
h1 { font-size: 19pt; margin: 0 0 2mm; }
h2 { font-size: 13.5pt; margin: 7mm 0 2mm; border-bottom: 1px solid #999; }
p.subtitle { color: #333; margin: 0 0 5mm; }
table { border-collapse: collapse; margin: 2mm 0 3mm; }
th, td { border: 1px solid #bbb; padding: 1mm 2mm; vertical-align: top; text-align: left; }
th { background: #eee; font-weight: 600; }
table.compact { font-size: 8pt; }
table.compact th, table.compact td { padding: 0.5mm 1.2mm; }
td.number { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
td.marked { background: #fbd7c2; font-weight: 700; }
p.note { font-size: 9pt; color: #333; margin-top: 0; }
figure { margin: 2mm 0; }
figure svg { width: 100%; height: auto; }
code, td.key { font-family: "DejaVu Sans Mono", monospace; font-size: 9pt; }
@page { size: A4; margin: 12mm; }
@media print { body { margin: 0; max-width: none; } h2 { break-after: avoid; }
               table, figure { break-inside: avoid; } }
"""


def _pieces(pieces):
    if isinstance(pieces, Figure):
        value = pieces.value if isinstance(pieces.value, str) else json.dumps(pieces.value)
        # A figure shown in other units than its value's says by how much.
        per_unit = f' data-si-per-unit="{pieces.per_unit!r}"' if pieces.per_unit != 1.0 else ""
        return (f'<data value="{_escaped(value)}" data-key="{_escaped(pieces.key)}"{per_unit}>'
                f"{_escaped(pieces.text)}</data>")
    if isinstance(pieces, str):
        return _escaped(pieces)
    return "".join(_pieces(p) for p in pieces)


def _table(table):
    out = ['<table class="compact">' if table.compact else "<table>", "<tr>" + "".join(f"<th>{_escaped(h)}</th>" for h in table.header) + "</tr>"]
    key_column = table.header.index("key") if "key" in table.header else None
    for r, row in enumerate(table.rows):
        cells = []
        for c, cell in enumerate(row):
            classes = (["number"] if c in table.numeric else []) + \
                      (["marked"] if (r, c) in table.marked else []) + \
                      (["key"] if c == key_column else [])
            attribute = f' class="{" ".join(classes)}"' if classes else ""
            cells.append(f"<td{attribute}>{_pieces(cell)}</td>")
        out.append("<tr>" + "".join(cells) + "</tr>")
    out.append("</table>")
    if table.note:
        out.append(f'<p class="note">{_escaped(table.note)}</p>')
    return "\n".join(out)


def map_svg(figure):
    """FIGURE as an SVG element to put in a page: no XML prolog, no DOCTYPE
    (which names a DTD on the web), text drawn as outlines."""
    import matplotlib
    text = io.StringIO()
    with matplotlib.rc_context({"svg.fonttype": "path", "svg.hashsalt": "fragtraj"}):
        figure.savefig(text, format="svg", metadata={"Date": None})
    svg = text.getvalue()
    return svg[svg.index("<svg"):]


def write(report, draw_map):
    """The report as HTML text; DRAW_MAP(a MapOf) is its map, a matplotlib
    Figure."""
    body = [f"<h1>{_escaped(report.title)}</h1>",
            f'<p class="subtitle">{_pieces(report.subtitle)}</p>']
    for section in report.sections:
        body.append(f"<h2>{_escaped(section.heading)}</h2>")
        for block in section.blocks:
            if isinstance(block, MapOf):
                body.append(f'<figure role="img" aria-label="{_escaped(section.heading)}">'
                            f'{map_svg(draw_map(block))}</figure>')
            elif isinstance(block, Table):
                body.append(_table(block))
            else:
                body.append(f"<p>{_pieces(block)}</p>")
    page = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
            f'<meta http-equiv="Content-Security-Policy" content="{_POLICY}">',
            f"<title>{_escaped(report.title)}</title>",
            f"<style>{_STYLE}</style>", "</head>", "<body>", *body, "</body>", "</html>", ""]
    return "\n".join(page)


"""Write a field's report: one self-contained document for a safety file.

  python3 -m fragtraj report OUT_DIR -o report.html   (or report.pdf)

OUT_DIR is the folder a field run wrote (summary.json and rings.csv). The
report holds the title and site, the answer (the hazardous fragment distance
with its 95 % interval and the cell that sets it) and its criterion, the field
map, the ring table, the distance percentiles, the counts, the warnings, the
description as a table of assumptions, and the provenance. HTML carries its
style and pictures inside it and fetches nothing; PDF is A4 pages.
The format is the name's suffix (.html, .htm or .pdf), or --format.
Exit status: 0 written; 2 a usage error, a folder that is not a field's
output, or a file that cannot be written.
"""

import argparse
import os
import shlex
import sys

from . import _suggest
from ._output_files import OutputClosed, output_file, remove_temporaries_on_signals

FORMATS = {".html": "html", ".htm": "html", ".pdf": "pdf"}


class UsageError(Exception):
    """One line for standard error; exit status 2."""


def add_arguments(parser, name="python3 -m fragtraj report"):
    parser.formatter_class = argparse.RawDescriptionHelpFormatter
    # One line, not the usage.
    parser.error = lambda message: sys.exit(_refuse(name, _suggest.parse_error(parser, message)))
    parser.add_argument("folder", metavar="OUT_DIR", help="a field's output folder")
    parser.add_argument("-o", "--output", required=True, metavar="FILE",
                        help="the report: .html or .pdf (- for standard output, with --format)")
    parser.add_argument("--format", choices=("html", "pdf"),
                        help="html or pdf, whatever the name's suffix")
    parser.add_argument("--units", choices=("si", "us"), default="si",
                        help="the figures' units: si (m, J, m²) or us (ft, ft·lbf, ft²)")


def _format(args):
    if args.format:
        return args.format
    suffix = os.path.splitext(args.output)[1].lower()
    if suffix not in FORMATS:
        raise UsageError(f"--output: expected a file name ending in .html or .pdf (or --format), "
                         f"not {args.output}")
    return FORMATS[suffix]


def write_report(folder, output, format=None, command_line=None, units="si"):
    """Write the report of the field output folder FOLDER to the file OUTPUT,
    as "html" or "pdf" (by default by OUTPUT's suffix), its figures in UNITS
    ("si", or "us": ft, ft², ft·lbf). Raises ValueError for a
    folder that is not a field's output, OSError for a file not written."""
    import matplotlib
    matplotlib.use("Agg")  # files only: no display needed
    from . import _report_content, _report_html, _report_pdf
    from .plot import field_map

    format = format or FORMATS.get(os.path.splitext(output)[1].lower())
    if format not in ("html", "pdf"):
        raise ValueError(f"{output}: the report's format is html or pdf")
    inputs = [os.path.join(folder, name) for name in (_report_content.SUMMARY, _report_content.RINGS)]
    if any(os.path.exists(output) and os.path.exists(i) and os.path.samefile(output, i)
           for i in inputs):
        raise ValueError(f"--output: expected a file other than the field's own outputs, not {output}")
    report = _report_content.build(folder, command_line, units=units)

    def draw_map(block):
        if block.density:
            from .plot import hazard_density
            return hazard_density(report.summary, report.rings, hazard=block.criterion.name,
                                  units=units)
        if block.site:
            from .plot import rings_map
            return rings_map(os.path.join(folder, _report_content.SITE_MAP), hazard=block.criterion.name,
                             units=units)
        return field_map(report.summary, report.rings, hazard=block.criterion.name, units=units)

    if format == "html":
        text = _report_html.write(report, draw_map)
        with output_file(output, "w", encoding="utf-8", newline="") as file:
            file.write(text)
    else:
        with output_file(output, "wb") as file:
            _report_pdf.write(report, draw_map, file)


def main(args, name="python3 -m fragtraj report", argv=None):
    remove_temporaries_on_signals()
    command_line = shlex.join([*name.split(), *(argv if argv is not None else sys.argv[2:])])
    try:
        format = _format(args)
        write_report(args.folder, args.output, format, command_line, args.units)
    except UsageError as error:
        return _refuse(name, str(error))
    except ValueError as error:  # the folder's files are not a field's outputs
        return _refuse(name, str(error).splitlines()[0] if str(error) else type(error).__name__)
    except OSError as error:
        return _refuse(name, f"cannot write {error.filename or args.output}: {error.strerror}")
    except OutputClosed:
        pass  # the reader has all it wanted
    return 0


def run(argv, name, typed=None):
    """The command NAME ("fragtraj report") with the arguments ARGV: how the
    program hands its report command over. TYPED: the arguments as the user
    typed them, for the provenance (default ARGV)."""
    parser = argparse.ArgumentParser(prog=name, description=__doc__)
    add_arguments(parser, name)
    return main(parser.parse_args(argv), name, argv if typed is None else typed)


def _refuse(name, message):
    printable = "".join(c if c.isprintable() else "?" for c in message)
    print(f"{name}: {printable}", file=sys.stderr)
    return 2

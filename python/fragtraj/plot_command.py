"""Draw a picture into a file (.svg, .png or .pdf, by its name).

Kinds and their inputs:
  trajectory      --case (repeatable; --set NAME=TEXT changes every case)
  mach            --case (repeatable), flown accurately; --drag FILE a drag table by
                  Mach number, each case then drawn without it and with it; --against
                  distance (default) or time along x
  range_vs_angle  --case (repeatable: a line each), or --curve FILE from fragtraj
                  maxrange --curve (a line per case in it)
  envelope        --case
  field_map       --field DIR (summary.json and rings.csv), or --summary and --rings;
                  --extent M the radius shown, --hazard NAME the criterion drawn
  range_table     --case with two --grid NAME=FROM:TO:COUNT[:log], or --results FILE
                  of maxrange --grid records with --x and --y
  rings_map       --map FILE (a field's rings.geojson); --extent N times the HFD's
                  upper end shown, --hazard NAME a criterion of a list
  hazard_density  --field DIR, or --summary and --rings; --sectors all|worst the
                  lines drawn, --hazard NAME the criterion drawn
Exit status: 0 written; 2 a usage error or an input the picture cannot be drawn from.
"""

import argparse
import os
import re
import sys

from . import _suggest
from ._output_files import OutputClosed, output_file, remove_temporaries_on_signals
from ._message_text import quoted

KINDS = ("trajectory", "mach", "range_vs_angle", "envelope", "field_map", "range_table", "rings_map",
         "hazard_density")
FORMATS = (".svg", ".png", ".pdf")
DOTS_PER_INCH = 100


class UsageError(Exception):
    """One line for standard error; exit status 2."""


def add_arguments(parser, name="python3 -m fragtraj plot"):
    parser.formatter_class = argparse.RawDescriptionHelpFormatter
    # One line, not the usage.
    parser.error = lambda message: sys.exit(_refuse(_suggest.parse_error(parser, message), name))
    parser.set_defaults(command_name=name)
    parser.add_argument("kind", metavar="KIND", help=", ".join(KINDS))
    parser.add_argument("-o", "--output", required=True, metavar="FILE",
                        help="the picture: .svg, .png or .pdf (- for standard output, with "
                             "--format)")
    parser.add_argument("--format", choices=[f[1:] for f in FORMATS],
                        help="svg, png or pdf, whatever the name's suffix")
    parser.add_argument("--case", action="append", default=[], metavar="TEXTS",
                        help='the fourteen entries in the form\'s order, "0 0 45 800 ..."')
    parser.add_argument("--set", action="append", default=[], metavar="NAME=TEXT",
                        help="replace an entry in every case")
    parser.add_argument("--curve", metavar="FILE", help="a maxrange --curve CSV")
    parser.add_argument("--grid", action="append", default=[], metavar="NAME=FROM:TO:COUNT[:log]")
    parser.add_argument("--results", metavar="FILE", help="a CSV of maxrange --grid records")
    parser.add_argument("--x", metavar="NAME", help="range_table: the entry along x")
    parser.add_argument("--y", metavar="NAME", help="range_table: the entry along y")
    parser.add_argument("--field", metavar="DIR", help="a folder with summary.json and rings.csv")
    parser.add_argument("--summary", metavar="FILE")
    parser.add_argument("--rings", metavar="FILE")
    parser.add_argument("--extent", type=float, metavar="M",
                        help="field_map: the radius shown, m (default: four times the HFD's "
                             "upper end); rings_map: that multiple of the HFD's upper end")
    parser.add_argument("--sectors", choices=("all", "worst"), default="all",
                        help="hazard_density: every sector's line with the worst one's stressed "
                             "(all, the default), or the worst sector's alone")
    parser.add_argument("--hazard", metavar="NAME",
                        help="field_map, rings_map, hazard_density: of a field with a list of hazard criteria, "
                             "the one drawn (default: the first)")
    parser.add_argument("--map", metavar="FILE", help="rings_map: a field's rings.geojson")
    parser.add_argument("--drag", metavar="FILE",
                        help="mach: a drag table by Mach number, a CSV with columns mach and "
                             "factor (as fragtraj batch --drag reads it)")
    parser.add_argument("--against", choices=("distance", "time"), default="distance",
                        help="mach: the ground distance (the default) or the time along x")
    parser.add_argument("--units", choices=("si", "us"), default="si",
                        help="si (m, m/s, J, per m²) or us (ft, ft/s, ft·lbf, per ft²; "
                             "range_table's entries in lb and lb/ft³ too)")
    parser.add_argument("--second", choices=("time_of_flight", "impact_energy", "terminal_speed"),
                        help="range_vs_angle: a second quantity on the right")
    parser.add_argument("--vacuum", action="store_true", help="envelope: the vacuum parabola too")
    parser.add_argument("--equal-aspect", action="store_true", help="trajectory: metres alike")
    parser.add_argument("--every", type=int, default=1, help="trajectory: every N-th step")
    parser.add_argument("--title")
    parser.add_argument("--width", type=int, help="pixels (default: the kind's own size, "
                        "800 for most)")
    parser.add_argument("--height", type=int, help="pixels (default: the kind's own size, "
                        "500 for most, 750 for field_map)")


def _cases(args):
    import fragtraj
    overrides = {}
    for item in args.set:
        name, sep, text = item.partition("=")
        if not sep or name not in fragtraj.ENTRY_NAMES:
            raise UsageError(f"--set {quoted(item)}: expected NAME=TEXT with an entry's name")
        overrides[name] = text
    cases = []
    for line in args.case:
        # Apart by spaces and tabs only, as the command line's --case is read.
        texts = [text for text in re.split(r"[ \t]+", line) if text]
        if len(texts) != len(fragtraj.ENTRY_NAMES):
            raise UsageError(f"--case needs the fourteen entries, got {len(texts)}: {quoted(line)}")
        cases.append({**dict(zip(fragtraj.ENTRY_NAMES, texts)), **overrides})
    return cases


def _one_case(args, kind):
    cases = _cases(args)
    if len(cases) != 1:
        raise UsageError(f"{kind} needs one --case")
    return cases[0]


def draw(args):
    """The Figure for ARGS."""
    import fragtraj
    from fragtraj import plot

    kind = args.kind.replace("-", "_")
    if kind == "trajectory":
        cases = _cases(args)
        if not cases:
            raise UsageError("trajectory needs a --case")
        return plot.trajectory(cases, equal_aspect=args.equal_aspect, every=args.every,
                               title=args.title, units=args.units)
    if kind == "mach":
        cases = _cases(args)
        if not cases:
            raise UsageError("mach needs a --case")
        return plot.mach(cases, drag=args.drag, against=args.against, title=args.title,
                         units=args.units)
    if kind == "range_vs_angle":
        if args.curve:
            source = args.curve
        else:
            cases = _cases(args)
            if not cases:
                raise UsageError("range_vs_angle needs a --case or a --curve")
            source = cases[0] if len(cases) == 1 else cases
        return plot.range_vs_angle(source, second=args.second, title=args.title, units=args.units)
    if kind == "envelope":
        return plot.envelope(_one_case(args, kind), vacuum=args.vacuum, title=args.title,
                             units=args.units)
    if kind in ("field_map", "hazard_density"):
        if args.field:
            summary = os.path.join(args.field, "summary.json")
            rings = os.path.join(args.field, "rings.csv")
        elif args.summary and args.rings:
            summary, rings = args.summary, args.rings
        else:
            raise UsageError(f"{kind} needs --field DIR, or --summary and --rings")
        if kind == "hazard_density":
            return plot.hazard_density(summary, rings, sectors=args.sectors, hazard=args.hazard,
                                       title=args.title, units=args.units)
        return plot.field_map(summary, rings, extent=args.extent, hazard=args.hazard,
                              title=args.title, units=args.units)
    if kind == "range_table":
        if args.results:
            if not (args.x and args.y):
                raise UsageError("range_table with --results needs --x and --y")
            return plot.range_table(args.results, x=args.x, y=args.y, title=args.title,
                                    units=args.units)
        if len(args.grid) != 2:
            raise UsageError("range_table needs two --grid axes (or --results)")
        for axis in args.grid:
            _check_grid_count(axis)
        case = _one_case(args, kind)
        grid = fragtraj.maxrange_grid(args.grid, **case)
        return plot.range_table(grid, title=args.title, units=args.units)
    if kind == "rings_map":
        if not args.map:
            raise UsageError("rings_map needs --map FILE (a field's rings.geojson)")
        return plot.rings_map(args.map, hazard=args.hazard, extent=args.extent, title=args.title,
                              units=args.units)
    raise UsageError(f"unknown kind {quoted(args.kind)}: one of {', '.join(KINDS)}"
                     + _suggest.meant(args.kind, KINDS))


# A picture's cells are at least a pixel each: a finer grid is never seen,
# only searched for hours.
MOST_GRID_VALUES = 1000


def _check_grid_count(axis):
    parts = axis.partition("=")[2].split(":")
    try:
        count = int(parts[2]) if len(parts) >= 3 else None
    except ValueError:
        return  # the grid's own reader names what is wrong
    if count is not None and count > MOST_GRID_VALUES:
        raise UsageError(f"--grid {quoted(axis)}: at most {MOST_GRID_VALUES} values an axis, "
                         f"the most a picture shows, not {count}")


def main(args):
    remove_temporaries_on_signals()
    import matplotlib
    matplotlib.use("Agg")  # files only: no display needed
    extension = "." + args.format if getattr(args, "format", None) else os.path.splitext(args.output)[1].lower()
    try:
        if extension not in FORMATS:
            raise UsageError(f"-o {quoted(args.output)}: the name must end in .svg, .png or .pdf "
                             "(or --format)")
        if not all(50 <= pixels <= 10000 for pixels in (args.width, args.height)
                   if pixels is not None):
            raise UsageError("--width and --height must be from 50 to 10000 pixels")
        figure = draw(args)
        dpi = fit(figure, args.width, args.height)
        with output_file(args.output, "wb") as file:
            figure.savefig(file, dpi=dpi, format=extension[1:])
    except UsageError as error:
        return _refuse(str(error), args.command_name)
    except (ValueError, TypeError) as error:  # PlotInputError, refused entries, bad grids
        return _refuse(str(error).splitlines()[0] if str(error) else type(error).__name__,
                       args.command_name)
    except OSError as error:
        return _refuse(f"cannot write {error.filename or args.output}: {error.strerror}",
                       args.command_name)
    except OutputClosed:
        pass  # the reader has all it wanted
    except MemoryError:
        return _refuse("out of memory")
    return 0


def fit(figure, width=None, height=None):
    """Sizes FIGURE for WIDTH x HEIGHT pixels (by default its own size at 100
    dots per inch) and returns the dots per inch to save it at. A picture
    smaller than the figure's own size is the whole figure scaled down, not
    the same text crowded into less room; a larger one has more room."""
    own = figure.get_size_inches() * DOTS_PER_INCH
    width, height = width or round(own[0]), height or round(own[1])
    dpi = DOTS_PER_INCH * min(1.0, width / own[0], height / own[1])
    # A hair over, as Agg cuts the size down to whole pixels.
    figure.set_size_inches((width + 0.01) / dpi, (height + 0.01) / dpi)
    return dpi


def run(argv, name, typed=None):
    """The command NAME ("fragtraj plot") with the arguments ARGV: how the
    program hands its plot command over."""
    parser = argparse.ArgumentParser(prog=name, description=__doc__)
    add_arguments(parser, name)
    return main(parser.parse_args(argv))


def _refuse(message, name="python3 -m fragtraj plot"):
    printable = "".join(c if c.isprintable() else "?" for c in message)
    print(f"{name}: {printable}", file=sys.stderr)
    return 2

"""The README's and the guide's pictures, drawn again by the plot command's
own code: `make pictures`, or

    PYTHONPATH=build/python /usr/bin/python3 tools/pictures.py --program build/fragtraj

Each PNG carries a digest of what it shows (the lines' points, the patches,
the cells, the texts), so that a test can draw it again and tell whether the
committed picture is the one the code draws now, whatever the fonts of the
machine. The field map's field is flown here once and kept beside this
script: flying it takes minutes of processor time, drawing it a second.
"""

import argparse
import hashlib
import json
import os
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PICTURE_DIR = os.path.join(ROOT, "docs")  # where the README and the guide find them
FIELD_DESCRIPTION = os.path.join(ROOT, "examples", "shell_field.json")
FIELD_DIR = os.path.join(HERE, "picture_inputs", "shell_field")  # its summary.json, rings.csv
# The same field at a site, for the map layer: its rings.geojson kept too.
SITE_DESCRIPTION = os.path.join(ROOT, "examples", "shell_field_site.json")
SITE_DIR = os.path.join(HERE, "picture_inputs", "shell_field_site")
DIGEST_KEY = "fragtraj data"

CASE = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"
# 10 g of steel at Mach 3, 10° up from 1 m, its form coefficient a drag
# coefficient of 0.5 at low speed, as the sphere's drag table below assumes.
MACH_3_CASE = "0 1 10 1020 15 21 760 .5 .885 .01 7800 0 0 1"
SPHERE_DRAG = os.path.join(ROOT, "examples", "sphere_drag.csv")

# File name in PICTURE_DIR -> the plot command's arguments, as the guide shows them.
PICTURES = {
    "plot-trajectory.png": ["trajectory", "--case", CASE, "--case", CASE.replace(" 45 ", " 23 "),
                            "--case", CASE.replace(" 45 ", " 70 ")],
    "plot-range-vs-angle.png": ["range_vs_angle", "--case", CASE, "--second", "time_of_flight"],
    "plot-envelope.png": ["envelope", "--case", CASE],
    "plot-envelope-vacuum.png": ["envelope", "--case", CASE, "--vacuum"],
    "plot-field-map.png": ["field_map", "--field", FIELD_DIR],
    "plot-range-table.png": ["range_table", "--case", CASE, "--grid", "speed=200:1200:6",
                             "--grid", "mass=.001:.1:7:log"],
    "plot-rings-map.png": ["rings_map", "--map", os.path.join(SITE_DIR, "rings.geojson")],
    "plot-hazard-density.png": ["hazard_density", "--field", FIELD_DIR],
    "plot-mach.png": ["mach", "--case", MACH_3_CASE, "--drag", SPHERE_DRAG],
}


def draw(name):
    """(figure, dots per inch) of the picture NAME at its own size."""
    from fragtraj import plot_command

    parser = argparse.ArgumentParser()
    plot_command.add_arguments(parser)
    args = parser.parse_args([*PICTURES[name], "-o", name])
    figure = plot_command.draw(args)
    return figure, plot_command.fit(figure)


def digest(figure):
    """A digest of what FIGURE shows, apart from where its layout put it: the
    data of its lines, patches and cells, its texts, the axes' limits and
    scales. The tick labels are left out: how many fit depends on the fonts."""
    shown = [[text.get_text() for text in figure.texts]]
    for ax in _all_axes(figure.axes):
        shown.append(_axes_facts(ax))
    text = json.dumps(shown, sort_keys=True, ensure_ascii=False)
    return hashlib.sha256(text.encode()).hexdigest()


def _all_axes(axes):
    for ax in axes:
        yield ax
        yield from _all_axes(ax.child_axes)  # the map's colour bar


def _axes_facts(ax):
    legend = ax.get_legend()
    key = [] if legend is None else [legend.get_title().get_text(),
                                     [text.get_text() for text in legend.get_texts()]]
    return {
        "titles": [t.get_text() for t in (ax.title, ax._left_title, ax._right_title)],
        "labels": [ax.get_xlabel(), ax.get_ylabel()],
        "scales": [ax.get_xscale(), ax.get_yscale()],
        "limits": _rounded([*ax.get_xlim(), *ax.get_ylim()]),
        "lines": [[_rounded(line.get_xdata()), _rounded(line.get_ydata()), line.get_label()]
                  for line in ax.lines],
        # A patch's own transform is in data units (a circle's radius).
        "patches": [[_rounded(patch.get_path().vertices),
                     _rounded(patch.get_patch_transform().get_matrix())] for patch in ax.patches],
        "cells": [[[_rounded(path.vertices) for path in cells.get_paths()],
                   _rounded([] if cells.get_array() is None else cells.get_array())]
                  for cells in ax.collections],
        "texts": [[text.get_text(), _rounded(getattr(text, "xy", ()))] for text in ax.texts],
        "key": key,
    }


def _rounded(values):
    """Numbers to nine significant digits, NaN as None: the same on every machine."""
    import numpy as np

    out = []
    for value in np.asarray(values, dtype=float).ravel():
        out.append(None if not np.isfinite(value) else float(f"{value:.9g}"))
    return out


def stored_digest(path):
    """The digest a PNG written by write() carries, or None."""
    with open(path, "rb") as f:
        content = f.read()
    at = 8  # past the signature
    while at + 8 <= len(content):
        length = int.from_bytes(content[at:at + 4], "big")
        kind = content[at + 4:at + 8]
        body = content[at + 8:at + 8 + length]
        if kind == b"tEXt":
            key, _, value = body.partition(b"\0")
            if key.decode("latin-1") == DIGEST_KEY:
                return value.decode("latin-1")
        elif kind == b"zTXt":
            key, _, value = body.partition(b"\0")
            if key.decode("latin-1") == DIGEST_KEY:
                return zlib.decompress(value[1:]).decode("latin-1")
        at += 12 + length
    return None


def write(name, folder):
    """Draws the picture NAME into FOLDER with its digest; returns its path."""
    figure, dpi = draw(name)
    path = os.path.join(folder, name)
    figure.savefig(path, dpi=dpi, metadata={"Software": None, DIGEST_KEY: digest(figure)})
    return path


def fly_field(program):
    """Flies the field map's field into FIELD_DIR, and the map layer's into
    SITE_DIR (only its map is kept)."""
    for description, folder in ((FIELD_DESCRIPTION, FIELD_DIR), (SITE_DESCRIPTION, SITE_DIR)):
        os.makedirs(folder, exist_ok=True)
        subprocess.run([program, "field", description, "--out", folder, "--quiet"], check=True)
    for name in ("summary.json", "rings.csv"):
        os.remove(os.path.join(SITE_DIR, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", help="the fragtraj program: fly the field map's field "
                        "again (else the one kept is drawn)")
    parser.add_argument("--out", default=PICTURE_DIR, help="the folder (default: docs/)")
    parser.add_argument("names", nargs="*", metavar="NAME", help="only these pictures")
    args = parser.parse_args()
    import matplotlib
    matplotlib.use("Agg")
    unknown = [name for name in args.names if name not in PICTURES]
    if unknown:
        parser.error(f"no picture {unknown[0]!r}; the pictures: {', '.join(PICTURES)}")
    if args.program:
        fly_field(args.program)
    for name in args.names or PICTURES:
        print(os.path.relpath(write(name, args.out)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

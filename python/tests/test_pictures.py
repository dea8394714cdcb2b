"""The committed pictures are the ones the code draws now: each is drawn
again as `make pictures` draws it and the digest of what it shows compared
with the one its PNG carries, so that fonts may differ but data may not."""

import glob
import importlib.util
import os
import re
import shlex
import struct

import matplotlib
import numpy as np
import pytest

matplotlib.use("Agg")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
_spec = importlib.util.spec_from_file_location("pictures", os.path.join(ROOT, "tools",
                                                                        "pictures.py"))
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)


@pytest.mark.parametrize("name", list(pictures.PICTURES))
def test_each_committed_picture_is_what_the_code_draws(name):
    path = os.path.join(pictures.PICTURE_DIR, name)
    figure, dpi = pictures.draw(name)
    assert pictures.stored_digest(path) == pictures.digest(figure), \
        f"{name} is not what the code draws now: run `make pictures` and look at it"
    with open(path, "rb") as f:
        width, height = struct.unpack(">II", f.read(24)[16:24])
    assert (width, height) == tuple(int(side) for side in figure.bbox.size)


def test_every_picture_is_in_the_guide_and_every_one_shown_is_made():
    guide = "".join(open(path, encoding="utf-8").read() for path in
                    glob.glob(os.path.join(ROOT, "docs", "**", "*.md"), recursive=True))
    guide += open(os.path.join(ROOT, "README.md"), encoding="utf-8").read()
    shown = set(re.findall(r"\((?:[./]*docs/|\.\./)?(plot-[\w-]+\.png)\)", guide))
    assert shown == set(pictures.PICTURES)
    made = {os.path.basename(p) for p in glob.glob(os.path.join(pictures.PICTURE_DIR, "plot-*"))}
    assert made == set(pictures.PICTURES)


def guide_commands():
    """The plot commands of the guide's pictures page, as argument lists, the
    case C and its ${C/ 45 / 23 } variants put in."""
    with open(os.path.join(ROOT, "docs", "guide", "pictures.md"), encoding="utf-8") as f:
        page = f.read()
    case = re.search(r'^C="([^"]+)"$', page, re.M)[1]
    commands = []
    for line in re.findall(r"^python3 -m fragtraj plot (.+)$", page, re.M):
        line = re.sub(r'"\$\{C/([^/]*)/([^}]*)\}"',
                      lambda m: shlex.quote(case.replace(m[1], m[2])), line)
        commands.append(shlex.split(line.replace('"$C"', shlex.quote(case))))
    return case, commands


def test_the_guide_shows_the_commands_that_draw_its_pictures():
    case, commands = guide_commands()
    assert case == pictures.CASE
    drawn = {}
    for args in commands:
        output = args.index("-o")
        name = os.path.relpath(args[output + 1], "docs")
        drawn[name] = [os.path.join(ROOT, a) if a.startswith(("tools/", "examples/")) else a
                       for a in args[:output] + args[output + 2:]]
    assert drawn == pictures.PICTURES


def test_the_digest_sees_the_data_and_not_the_layout():
    from matplotlib.figure import Figure

    def drawn(heights, size=(6, 4), label="range"):
        figure = Figure(figsize=size, layout="constrained")
        ax = figure.add_subplot()
        ax.plot([0, 1, 2], heights, label=label)
        ax.legend()
        return figure

    first = pictures.digest(drawn([0, 5, 2]))
    assert pictures.digest(drawn([0, 5, 2], size=(12, 3))) == first
    assert pictures.digest(drawn([0, 5.001, 2])) != first
    assert pictures.digest(drawn([0, 5, 2], label="reach")) != first
    assert pictures.digest(drawn([0, np.nan, 2])) != first

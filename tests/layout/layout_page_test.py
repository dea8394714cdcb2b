#!/usr/bin/python3
"""The layout page (docs/guide/layout.md) held to the tree and to CMake: it
names every folder and library there is and nothing that is not there, its
two graphs are the ones the tree and CMake give today, both acyclic, and no
library's include root holds a folder the library never includes from."""

import glob
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import layout_graphs  # noqa: E402

# Names in the page that are files: these suffixes, or NAME.* for a pair.
FILE_SUFFIXES = (".cpp", ".h", ".py", ".md", ".json", ".csv", ".ipynb", ".toml", ".png", ".sh", ".txt", ".*")


def page_text():
    with open(layout_graphs.PAGE, encoding="utf-8") as f:
        return f.read()


def prose_of(text):
    """The page without its fenced blocks: what it says in words."""
    return re.sub(r"^```.*?^```$", "", text, flags=re.MULTILINE | re.DOTALL)


def code_spans(line):
    return re.findall(r"`([^`]+)`", line)


def product_folders():
    """Every folder of src/ and python/, as the page writes it ("src/geo/proj/")."""
    found = []
    for top in ("src", "python"):
        for here, dirs, _ in os.walk(os.path.join(ROOT, top)):
            dirs[:] = sorted(d for d in dirs if d != "__pycache__" and not d.endswith(".egg-info"))
            found.extend(os.path.relpath(os.path.join(here, d), ROOT) + "/" for d in dirs)
    return found


def exists(pattern, bases):
    """Whether PATTERN names something of the tree: a path from the top, from
    src/ or from one of the folders BASES, or a file name found in BASES or
    below."""
    if "/" in pattern:
        return any(glob.glob(os.path.join(ROOT, base, pattern)) for base in [".", "src"] + bases)
    return any(glob.glob(os.path.join(ROOT, base, "**", pattern), recursive=True) for base in bases)


def row_folders(line):
    """The folders a table row's first cell names ("src/commands/" for
    `src/commands/` or `src/commands/field_*`); none for a line of prose."""
    cells = line.split("|")
    if len(cells) < 3:
        return []
    spans = code_spans(cells[1])
    return [s if s.endswith("/") else os.path.dirname(s) or "." for s in spans]


def tree_names(line):
    """The names of the tree LINE gives: every target (fragtraj_*), and the
    files and folders of a table row (its file names are of its folders);
    in prose, the paths that begin at the top of the tree or in src/ ("model/"),
    not those of an install ("share/fragtraj/") or of a build."""
    rows = bool(row_folders(line))
    for span in code_spans(line):
        if re.fullmatch(r"fragtraj_\w+", span):
            yield span
        elif re.fullmatch(r"\w[\w./*-]*", span) and ("/" in span or span.endswith(FILE_SUFFIXES)):
            first = span.split("/")[0]
            if rows or ("/" in span and (os.path.exists(os.path.join(ROOT, first))
                                         or os.path.isdir(os.path.join(ROOT, "src", first)))):
                yield span


def cmake_functions():
    """The CMake functions the project defines (fragtraj_library, ...)."""
    with open(os.path.join(ROOT, "src", "CMakeLists.txt"), encoding="utf-8") as f:
        return re.findall(r"^function\((\w+)", f.read(), flags=re.MULTILINE)


class LayoutPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = tempfile.TemporaryDirectory(prefix="fragtraj-layout-test-")
        layout_graphs.configure(cls.build.name)
        cls.text = page_text()
        cls.libraries = layout_graphs.library_graph(cls.build.name)

    @classmethod
    def tearDownClass(cls):
        cls.build.cleanup()

    def test_names_every_folder_and_library(self):
        spans = set(code_spans(prose_of(self.text)))
        self.assertEqual([f for f in product_folders() if f not in spans], [])
        self.assertEqual(sorted(set(self.libraries) - spans), [])

    def test_names_nothing_that_is_not_there(self):
        every_target = layout_graphs.read_graphviz(os.path.join(self.build.name, "graph", "targets.dot"))
        every_target.update(dict.fromkeys(cmake_functions()))
        missing = [span for line in prose_of(self.text).splitlines() for span in tree_names(line)
                   if not (span in every_target if span.startswith("fragtraj_") else exists(span, row_folders(line)))]
        self.assertEqual(missing, [])

    def test_drawn_graphs_are_the_trees(self):
        drawn = layout_graphs.page_graphs(self.text)
        made = layout_graphs.drawn_graphs(self.build.name)
        for heading in made:
            with self.subTest(graph=heading):
                self.assertEqual(drawn[heading], made[heading],
                                 "run tools/layout_graphs.py --write, and say in the page what moved")

    def test_both_graphs_acyclic(self):
        for name, graph in (("folders", layout_graphs.folder_include_graph()), ("libraries", self.libraries)):
            with self.subTest(graph=name):
                floor = layout_graphs.floors(graph)
                self.assertEqual([(a, b) for a in graph for b in graph[a] if floor[b] >= floor[a]], [])

    def test_no_include_root_holds_an_unused_folder(self):
        self.assertEqual(layout_graphs.unused_root_folders(self.build.name), [])


class Drawing(unittest.TestCase):
    def test_floors_and_lines(self):
        graph = {"top": {"low", "mid"}, "mid": {"low"}, "low": set(), "side": set()}
        self.assertEqual(layout_graphs.draw(graph), "floor 2   top   -> mid low\n"
                                                    "floor 1   mid   -> low\n"
                                                    "floor 0   low\n"
                                                    "floor 0   side\n")

    def test_long_lines_wrap_under_the_arrow(self):
        graph = {"a": {"b" * 30, "c" * 30}, "b" * 30: set(), "c" * 30: set()}
        lines = layout_graphs.draw(graph, width=80).splitlines()
        self.assertEqual(lines[0], "floor 1   a" + " " * 29 + "  -> " + "b" * 30)
        self.assertEqual(lines[1], " " * 44 + " " + "c" * 30)

    def test_a_cycle_is_named(self):
        with self.assertRaisesRegex(layout_graphs.CycleError, "a -> b -> c -> a"):
            layout_graphs.floors({"a": {"b"}, "b": {"c"}, "c": {"a"}})

    def test_redrawing_replaces_only_the_blocks(self):
        page = ("# Layout\n\n## %s\n\nWords.\n\n```text\nold\n```\n\n## %s\n\n```text\nold too\n```\n\nEnd.\n"
                % (layout_graphs.FOLDER_GRAPH, layout_graphs.LIBRARY_GRAPH))
        graphs = {layout_graphs.FOLDER_GRAPH: "new\n", layout_graphs.LIBRARY_GRAPH: "newer\nlines\n"}
        redrawn = layout_graphs.redrawn(page, graphs)
        self.assertEqual(layout_graphs.page_graphs(redrawn), graphs)
        self.assertEqual(redrawn, page.replace("old too\n", "newer\nlines\n").replace("old\n", "new\n"))


if __name__ == "__main__":
    unittest.main()

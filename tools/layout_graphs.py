#!/usr/bin/python3
"""The layout page's two graphs, made from the tree and from CMake.

The folder include graph: which folder's files include which folder's
headers (src/ and the Python package's compiled core). The library graph:
our CMake targets and what each links or depends on, as `cmake --graphviz`
gives it. Both are drawn as floors: each line a node and the nodes it points
to, every one of which stands on a lower floor, so the drawing is acyclic by
construction and a cycle cannot be drawn at all.

Usage: tools/layout_graphs.py [--write | --check]
  no option  prints both graphs;
  --write    redraws them in docs/guide/layout.md;
  --check    exits 1, naming the graph, when the page's drawing is not the tree's.

CMake is run on a fresh build folder of its own (a configure, no build).
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE = os.path.join(ROOT, "docs", "guide", "layout.md")
SOURCE_SUFFIXES = (".cpp", ".h")
# The C++ folders the product is made of: src/ and the Python core's.
CODE_TOPS = ("src", "python/src")

FOLDER_GRAPH = "Folder include graph"
LIBRARY_GRAPH = "Library graph"

_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


class CycleError(Exception):
    """A graph with a cycle, which no floors can draw."""


# --- the tree -------------------------------------------------------------

def code_folders():
    """Every folder below CODE_TOPS holding C++ sources, as its node name:
    relative to src/ ("displays/common"), or "python/src"."""
    folders = []
    for top in CODE_TOPS:
        for here, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs.sort()
            if any(f.endswith(SOURCE_SUFFIXES) for f in files):
                folders.append(node_of_folder(here))
    return sorted(folders)


def node_of_folder(path):
    rel = os.path.relpath(path, ROOT).replace(os.sep, "/")
    return rel[len("src/"):] if rel.startswith("src/") else rel


def node_of_file(path):
    return node_of_folder(os.path.dirname(path))


def sources_in(node):
    folder = os.path.join(ROOT, node if node.startswith("python/") else os.path.join("src", node))
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(SOURCE_SUFFIXES))


def resolve_include(including_file, name):
    """The file NAME names from INCLUDING_FILE, as the compiler finds it: its
    own folder first, then the include roots, which hold folders of src/.
    None for a header from outside."""
    for base in (os.path.dirname(including_file), os.path.join(ROOT, "src")):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def includes_of(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = (resolve_include(path, name) for name in _INCLUDE.findall(text))
    return [p for p in found if p is not None]


def folder_include_graph():
    """Each code folder and the other folders whose headers its files include."""
    graph = {}
    for node in code_folders():
        graph[node] = {node_of_file(p) for f in sources_in(node) for p in includes_of(f)} - {node}
    return graph


def folders_reached(sources):
    """The folders whose files the compilation of SOURCES opens, through
    every header they include, theirs and those they lead to."""
    seen, todo = set(), list(sources)
    while todo:
        path = todo.pop()
        if path in seen:
            continue
        seen.add(path)
        todo.extend(includes_of(path))
    return {node_of_file(p) for p in seen}


# --- CMake ----------------------------------------------------------------

def configure(build):
    """Configures the project into BUILD and writes its graphviz there."""
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "--graphviz=" + os.path.join(build, "graph", "targets.dot")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


_DOT_NODE = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]+)", shape = (\w+) \];$', re.MULTILINE)
_DOT_EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"', re.MULTILINE)


def read_graphviz(path):
    """Every target of the graphviz file and the targets it points to."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    names = {node: label for node, label, _ in _DOT_NODE.findall(text)}
    graph = {name: set() for name in names.values()}
    for source, target in _DOT_EDGE.findall(text):
        if source != target and source in names and target in names:
            graph[names[source]].add(names[target])
    return graph


def target_sources(build):
    """Each target of the compile database and the sources it compiles."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    sources = {}
    for entry in entries:
        match = re.search(r"CMakeFiles/([^/]+)\.dir/", entry.get("output", entry["command"]))
        if match:
            sources.setdefault(match.group(1), []).append(os.path.normpath(entry["file"]))
    return sources


def is_ours(path):
    rel = os.path.relpath(path, ROOT).replace(os.sep, "/")
    return any(rel.startswith(top + "/") for top in ("src", "python"))


def library_graph(build):
    """Our targets (built from src/ and python/, or from objects of those)
    and the targets of ours each one links or depends on."""
    graph = read_graphviz(os.path.join(build, "graph", "targets.dot"))
    sources = target_sources(build)
    ours = {name for name in graph if name.startswith("fragtraj")
            and all(is_ours(s) for s in sources.get(name, []))}
    return {name: graph[name] & ours for name in ours}


def include_roots(build):
    """Each target of ours with an include root: the folders the root holds."""
    roots = {}
    top = os.path.join(build, "include-roots")
    for target in sorted(os.listdir(top)):
        held = set()
        for here, dirs, files in os.walk(os.path.join(top, target)):
            for name in dirs + files:
                if os.path.islink(os.path.join(here, name)):
                    held.add(os.path.relpath(os.path.join(here, name), os.path.join(top, target)).replace(os.sep, "/"))
        roots[target] = held
    return roots


def unused_root_folders(build):
    """(target, folder) for each folder on a target of ours' include root that
    nothing its sources compile includes from."""
    sources = target_sources(build)
    unused = []
    for target, held in include_roots(build).items():
        mine = sources.get(target, [])
        if not mine or not all(is_ours(s) for s in mine):
            continue
        reached = folders_reached(mine)
        unused.extend((target, folder) for folder in sorted(held - reached))
    return unused


# --- drawing --------------------------------------------------------------

def floors(graph):
    """Each node's floor: 0 for one that points to nothing, else one above
    the highest it points to. Raises CycleError naming a cycle."""
    floor, visiting = {}, []

    def place(node):
        if node in floor:
            return floor[node]
        if node in visiting:
            cycle = visiting[visiting.index(node):] + [node]
            raise CycleError(" -> ".join(cycle))
        visiting.append(node)
        floor[node] = 1 + max((place(n) for n in graph[node]), default=-1)
        visiting.pop()
        return floor[node]

    for node in sorted(graph):
        place(node)
    return floor


def draw(graph, width=78):
    """The graph as text, top floor first: "floor N  node  -> what it points to"."""
    floor = floors(graph)
    name_width = max(len(n) for n in graph)
    lines = []
    for node in sorted(graph, key=lambda n: (-floor[n], n)):
        start = "floor %-2d  %-*s" % (floor[node], name_width, node)
        targets = sorted(graph[node], key=lambda n: (-floor[n], n))
        line = start + ("  ->" if targets else "")
        continued = " " * len(line)
        for i, target in enumerate(targets):
            # A line holds one name at least, however long.
            if i > 0 and len(line) + 1 + len(target) > width:
                lines.append(line)
                line = continued
            line += " " + target
        lines.append(line.rstrip())
    return "\n".join(lines) + "\n"


def drawn_graphs(build):
    return {FOLDER_GRAPH: draw(folder_include_graph()), LIBRARY_GRAPH: draw(library_graph(build))}


# --- the page -------------------------------------------------------------

def _block_span(text, heading):
    """Where the text block under HEADING starts and ends in the page TEXT."""
    at = text.find("\n## " + heading + "\n")
    if at < 0:
        raise KeyError("the page has no section '## %s'" % heading)
    fence = text.find("\n```text\n", at)
    start = fence + len("\n```text\n")
    end = text.find("\n```\n", start - 1)
    if fence < 0 or end < 0 or text.find("\n## ", at + 1, fence) >= 0:
        raise KeyError("section '## %s' has no ```text block" % heading)
    return start, end + 1


def page_graphs(text):
    """The graphs as the page draws them, by heading."""
    blocks = {}
    for heading in (FOLDER_GRAPH, LIBRARY_GRAPH):
        start, end = _block_span(text, heading)
        blocks[heading] = text[start:end]
    return blocks


def redrawn(text, graphs):
    for heading, drawing in graphs.items():
        start, end = _block_span(text, heading)
        text = text[:start] + drawing + text[end:]
    return text


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--write", action="store_true", help="redraw the graphs in the layout page")
    mode.add_argument("--check", action="store_true", help="exit 1 when the page's graphs are not the tree's")
    args = parser.parse_args(argv)
    with tempfile.TemporaryDirectory(prefix="fragtraj-layout-") as build:
        try:
            configure(build)
        except subprocess.CalledProcessError as e:
            sys.exit("layout_graphs: cmake failed: " + (e.stderr.strip().splitlines() or ["?"])[-1])
        try:
            graphs = drawn_graphs(build)
        except CycleError as e:
            sys.exit("layout_graphs: a cycle: " + str(e))
    with open(PAGE, encoding="utf-8") as f:
        text = f.read()
    if args.write:
        with open(PAGE, "w", encoding="utf-8") as f:
            f.write(redrawn(text, graphs))
        return 0
    if args.check:
        stale = [h for h, drawing in page_graphs(text).items() if drawing != graphs[h]]
        for heading in stale:
            print("docs/guide/layout.md: the %s is not the tree's: run tools/layout_graphs.py --write" % heading.lower())
        return 1 if stale else 0
    for heading, drawing in graphs.items():
        print("## " + heading + "\n\n" + drawing)
    return 0


if __name__ == "__main__":
    sys.exit(main())

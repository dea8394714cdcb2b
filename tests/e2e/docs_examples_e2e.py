#!/usr/bin/python3
"""Every shell and Python example of the README and of docs/ runs as it
stands, and prints what the page shows. The conventions are those the guide's
index gives its writers:

- console: `$ ` lines are commands (a line ending in a backslash goes on), the
  lines up to the next command their output, standard error included; a
  command must end with status 0;
- sh: a script, run whole, status 0, output not compared;
- python: a script of its own; a print line's comment is what it prints;
- `<!-- not run: REASON -->` on the line before a fence leaves the block out;
- in an output, `…` stands for any text within a line, and a line of `…`
  alone for any number of lines.

The blocks of a page run in order in one shell, in a folder of the page's own
where `build` is the build tree and `examples` the source's examples."""

import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

PROGRAM = os.path.abspath(sys.argv.pop(1)) if __name__ == "__main__" else None
BUILD = os.path.dirname(PROGRAM) if PROGRAM else ""
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FENCE = re.compile(r"^(?P<indent> *)(?P<fence>`{3,})(?P<info>[^`]*)$")
NOT_RUN = re.compile(r"^ *<!-- not run: (?P<reason>\S.*?) -->$")
RUN = {"console", "sh", "python"}
SHOWN = {"text", "json", "csv", "directive"}
ELLIPSIS = "…"
MARK = "\x1e"  # between commands' outputs: a byte no example prints


class Block:
    def __init__(self, page, line, kind, text, skipped):
        self.page, self.line, self.kind, self.text, self.skipped = page, line, kind, text, skipped

    def where(self):
        return f"{os.path.relpath(self.page, SOURCE)}:{self.line}"


def pages():
    return [os.path.join(SOURCE, "README.md"),
            *sorted(glob.glob(os.path.join(SOURCE, "docs", "**", "*.md"), recursive=True))]


def block_kind(info):
    """What a fence's info string says its block is: a language, or a MyST
    directive (shown), a code directive being its language."""
    words = info.split()
    if not words:
        return ""
    if words[0] in ("{code-block}", "{code}", "{sourcecode}"):
        return words[1] if len(words) > 1 else ""
    return "directive" if words[0].startswith("{") else words[0]


def blocks(page):
    """The fenced blocks of PAGE, in order."""
    with open(page, encoding="utf-8") as f:
        lines = f.read().splitlines()
    found, i = [], 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        indent, fence = len(opening["indent"]), opening["fence"]
        kind = block_kind(opening["info"].strip())
        skipped = i > 0 and NOT_RUN.match(lines[i - 1]) is not None
        body, j = [], i + 1
        while j < len(lines) and lines[j].strip() != fence:
            body.append(lines[j][indent:] if lines[j][:indent].strip() == "" else lines[j])
            j += 1
        found.append(Block(page, i + 1, kind, "\n".join(body) + "\n", skipped))
        i = j + 1
    return found


def console_steps(text):
    """A console block's [(command, expected output lines)]."""
    steps = []
    lines = text.rstrip("\n").split("\n")
    i = 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            raise ValueError(f"output before any command: {lines[i]!r}")
        command = [lines[i][2:]]
        while command[-1].endswith("\\") and i + 1 < len(lines):
            i += 1
            command.append(lines[i])
        output = []
        while i + 1 < len(lines) and not lines[i + 1].startswith("$ "):
            i += 1
            output.append(lines[i])
        steps.append(("\n".join(command), output))
        i += 1
    return steps


def matches(expected, actual):
    """Whether ACTUAL's lines are EXPECTED's, placeholders standing for what
    varies; trailing blanks and trailing empty lines do not count."""
    def tidy(lines):
        lines = [line.rstrip() for line in lines]
        while lines and not lines[-1]:
            lines.pop()
        return lines
    pattern = ""
    for line in tidy(expected):
        if line.strip() == ELLIPSIS:
            pattern += r"(?:[^\n]*\n)*?"
        else:
            pattern += ".*".join(map(re.escape, line.split(ELLIPSIS))) + r"\n"
    return re.fullmatch(pattern, "".join(line + "\n" for line in tidy(actual))) is not None


def python_said(text):
    """What a Python block's print lines say they print."""
    return [line.split("#", 1)[1].strip() for line in text.splitlines()
            if line.lstrip().startswith("print(") and "#" in line]


class Page:
    """One page's blocks run in order in one shell, in a folder of its own."""

    def __init__(self, page, build, folder):
        self.page, self.build, self.folder = page, build, folder
        self.steps = []  # (block, command, expected lines or None, python block)
        self.script = ["exec 2>&1"]

    def add(self, block):
        if block.kind == "console":
            for command, expected in console_steps(block.text):
                self._step(block, command, expected)
        elif block.kind == "sh":
            self._step(block, block.text.rstrip("\n"), None)
        else:
            script = f"block_{block.line}.py"
            with open(os.path.join(self.folder, script), "w", encoding="utf-8") as f:
                f.write(block.text)
            self._step(block, f"/usr/bin/python3 {script} 2>{script}.err", python_said(block.text),
                       python=True)

    def _step(self, block, command, expected, python=False):
        number = len(self.steps)
        self.steps.append((block, command, expected, python))
        self.script += [f"printf '{MARK}start {number}\\n'", command,
                        f"printf '\\n{MARK}status {number} %s\\n' \"$?\""]

    def run(self):
        os.symlink(self.build, os.path.join(self.folder, "build"))
        os.symlink(os.path.join(SOURCE, "examples"), os.path.join(self.folder, "examples"))
        tools = os.path.join(self.folder, ".bin")
        os.mkdir(tools)
        os.symlink(os.path.join(self.build, "fragtraj"), os.path.join(tools, "fragtraj"))
        env = {"PATH": f"{tools}:/usr/bin:/bin", "HOME": self.folder, "LC_ALL": "C.UTF-8",
               "PYTHONPATH": os.path.join(self.build, "python"), "MPLBACKEND": "Agg",
               "TMPDIR": os.environ.get("TMPDIR", "/tmp")}
        ran = subprocess.run(["/bin/sh", "-c", "\n".join(self.script) + "\n"], cwd=self.folder,
                             env=env, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=600)
        return self._outputs(ran.stdout.decode("utf-8", "replace"))

    def _outputs(self, text):
        """{step number: (status, output lines)} from the marked output."""
        results, number, lines = {}, None, []
        for line in text.split("\n"):
            start = re.fullmatch(f"{MARK}start (\\d+)", line)
            status = re.fullmatch(f"{MARK}status (\\d+) (\\d+)", line)
            if start:
                number, lines = int(start[1]), []
            elif status:
                if lines and lines[-1] == "":
                    lines.pop()  # the line end written before the mark
                results[int(status[1])] = (int(status[2]), lines)
                number = None
            elif number is not None:
                lines.append(line)
        return results


class Examples(unittest.TestCase):
    def test_every_runnable_block_is_marked_for_what_it_is(self):
        for page in pages():
            for block in blocks(page):
                with self.subTest(block=block.where()):
                    self.assertIn(block.kind, RUN | SHOWN,
                                  "a fence says what its block is: console, sh, python, or a "
                                  "kind that is shown (text, json, csv)")
                    if block.kind == "console" and not block.skipped:
                        self.assertTrue(console_steps(block.text))

    @unittest.skipUnless(os.path.isdir(os.path.join(BUILD, "python", "fragtraj")),
                         "this build has no Python package for the Python examples")
    def test_every_example_runs_and_prints_what_it_shows(self):
        for page in pages():
            runnable = [b for b in blocks(page) if b.kind in RUN and not b.skipped]
            if not runnable:
                continue
            with self.subTest(page=os.path.relpath(page, SOURCE)), \
                    tempfile.TemporaryDirectory() as folder:
                shell = Page(page, BUILD, folder)
                for block in runnable:
                    shell.add(block)
                outputs = shell.run()
                for number, (block, command, expected, python) in enumerate(shell.steps):
                    with self.subTest(block=block.where(), command=command.splitlines()[0]):
                        self.assertIn(number, outputs, "the page's shell ended before it")
                        status, lines = outputs[number]
                        detail = "\n".join(lines)
                        if python:
                            with open(os.path.join(folder, f"block_{block.line}.py.err"),
                                      encoding="utf-8") as f:
                                detail += "\n" + f.read()[-3000:]
                        self.assertEqual(status, 0, detail)
                        if expected is not None:
                            self.assertTrue(matches(expected, lines),
                                            "it printed:\n" + "\n".join(lines))


LINK = re.compile(r"\]\((?!https?:|mailto:)(?P<path>[^)#\s]*)(?:#(?P<anchor>[^)\s]*))?\)")


def anchors(page):
    """The anchors of PAGE's headings, as the forges and MyST make them."""
    with open(page, encoding="utf-8") as f:
        text = re.sub(r"^ *```.*?^ *```", "", f.read(), flags=re.S | re.M)
    return {re.sub(r"[^\w\- ]", "", title.strip().lower()).replace(" ", "-")
            for title in re.findall(r"^#+ (.*)$", text, re.M)}


class Links(unittest.TestCase):
    def test_every_link_of_the_pages_leads_somewhere(self):
        for page in pages():
            with open(page, encoding="utf-8") as f:
                text = f.read()
            for link in LINK.finditer(text):
                with self.subTest(page=os.path.relpath(page, SOURCE), link=link[0]):
                    target = (os.path.normpath(os.path.join(os.path.dirname(page), link["path"]))
                              if link["path"] else page)
                    self.assertTrue(os.path.exists(target))
                    if link["anchor"]:
                        self.assertIn(link["anchor"], anchors(target))


def makefile_list(name):
    """A package list of the Makefile, its lines joined."""
    with open(os.path.join(SOURCE, "Makefile"), encoding="utf-8") as f:
        text = f.read().replace("\\\n", " ")
    return re.search(rf"^{name} = (.*)$", text, re.M)[1].split()


class QuickStart(unittest.TestCase):
    def test_the_readmes_packages_are_the_ones_make_run_installs(self):
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        (line,) = re.findall(r"^sudo apt-get install (.*)$", readme, re.M)
        self.assertEqual(line.split(), makefile_list("RUN_PACKAGES"),
                         "the README's quick start lists the Makefile's RUN_PACKAGES")
        for name in re.findall(r"`([A-Z]+_PACKAGES)`", readme):
            with self.subTest(list=name):
                self.assertTrue(makefile_list(name))


class Conventions(unittest.TestCase):
    """The reader of the pages itself, on small cases."""

    def test_placeholders(self):
        cases = [
            (["a", "b"], ["a", "b"], True),
            (["a", "b"], ["a", "c"], False),
            (["took … s"], ["took 0.31 s"], True),
            (["took … s"], ["took 0.31 ms"], False),
            (["a", "…", "z"], ["a", "z"], True),
            (["a", "…", "z"], ["a", "b", "c", "z"], True),
            (["a", "…", "z"], ["a", "b", "c"], False),
            (["a  "], ["a", "", ""], True),   # trailing blanks and empty lines
            (["a"], ["a", "b"], False),        # nothing unshown at the end
            (["(x)"], ["(x)"], True),          # no other pattern syntax
            (["(x)"], ["x"], False),
        ]
        for expected, actual, result in cases:
            with self.subTest(expected=expected, actual=actual):
                self.assertEqual(matches(expected, actual), result)

    def test_console_steps(self):
        self.assertEqual(console_steps("$ a \\\n  b\nout\n$ c\n"),
                         [("a \\\n  b", ["out"]), ("c", [])])
        with self.assertRaises(ValueError):
            console_steps("output first\n$ a\n")

    def test_blocks_and_their_marks(self):
        with tempfile.NamedTemporaryFile("w", suffix=".md", encoding="utf-8") as f:
            f.write("text\n<!-- not run: needs a cluster -->\n```sh\nsrun x\n```\n\n"
                    "- item\n\n  ```console\n  $ echo hi\n  hi\n  ```\n````text\n```\n````\n")
            f.flush()
            found = [(b.kind, b.text, b.skipped) for b in blocks(f.name)]
        self.assertEqual(found, [("sh", "srun x\n", True), ("console", "$ echo hi\nhi\n", False),
                                 ("text", "```\n", False)])
        for info, kind in [("python", "python"), ("console extra", "console"), ("", ""),
                           ("{note}", "directive"), ("{code-block} sh", "sh"), ("{code}", "")]:
            with self.subTest(info=info):
                self.assertEqual(block_kind(info), kind)


if __name__ == "__main__":
    unittest.main()

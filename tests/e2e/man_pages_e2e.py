#!/usr/bin/python3
"""The manual pages the build makes from docs/commands: one for every command
of the program and of the Python package, installed where man finds them,
rendered without a warning, and holding exactly their commands' options."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
BUILD = None
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PAGES = os.path.join(SOURCE, "docs", "commands")
LONG_OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
ENTRY_NAMES = ["launch_x", "launch_y", "angle", "speed", "air_temperature",
               "propellant_temperature", "pressure", "humidity", "form_coefficient", "mass",
               "density", "range_wind", "cross_wind", "step"]
# man-db's sandbox and a missing locale would only add noise of their own.
MAN_ENV = {**os.environ, "LC_ALL": "C.UTF-8", "MAN_DISABLE_SECCOMP": "1"}


def build_tree(program):
    folder = os.path.dirname(os.path.abspath(program))
    while not os.path.isfile(os.path.join(folder, "CMakeCache.txt")):
        if folder == "/":
            raise SystemExit(f"no build tree above {program}")
        folder = os.path.dirname(folder)
    return folder


def has_python_package():
    return os.path.isdir(os.path.join(BUILD, "python", "fragtraj"))


def help_text(command):
    """COMMAND's --help ("fragtraj batch", "python3 -m fragtraj plot")."""
    words = command.split()
    argv = ([PROGRAM, *words[1:]] if words[0] == "fragtraj"
            else ["/usr/bin/python3", *words[1:]])
    ran = subprocess.run([*argv, "--help"], capture_output=True, text=True, timeout=60,
                         env={**os.environ, "PYTHONPATH": os.path.join(BUILD, "python")})
    assert ran.returncode == 0, f"{command} --help: {ran.stderr}"
    return ran.stdout


def subcommands(command):
    """The commands COMMAND's --help lists: CLI11's "Subcommands:" block, or
    argparse's choices under "positional arguments"."""
    text = help_text(command)
    block = re.search(r"^(?:Subcommands:|positional arguments:\n  COMMAND)\n((?: {2,4}\S.*\n)+)",
                      text, re.M)
    return [line.split()[0] for line in block[1].splitlines()]


def page_commands(name):
    """The commands whose options page NAME lists (its command-options blocks;
    the Python package's only when this build has it)."""
    with open(os.path.join(PAGES, name + ".md"), encoding="utf-8") as f:
        commands = re.findall(r"^```\{command-options\} (.+)$", f.read(), re.M)
    return [c for c in commands if c.startswith("fragtraj") or has_python_package()]


def render(page, width):
    return subprocess.run(["man", "-l", "--warnings", page], capture_output=True, text=True,
                          env={**MAN_ENV, "MANWIDTH": str(width)}, timeout=60)


class ManPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.built = os.path.join(BUILD, "docs", "man")
        cls.names = sorted(f[:-2] for f in os.listdir(cls.built) if f.endswith(".1"))
        cls.prefix = tempfile.TemporaryDirectory()
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix.name], check=True,
                       capture_output=True)
        # Wide enough that no option is broken across lines.
        cls.text = {name: render(os.path.join(cls.built, name + ".1"), 1000).stdout
                    for name in cls.names}

    @classmethod
    def tearDownClass(cls):
        cls.prefix.cleanup()

    def test_every_command_has_its_page(self):
        expected = {"fragtraj"} | {f"fragtraj-{c}" for c in subcommands("fragtraj")}
        if has_python_package():
            # The package's commands: a page of their own, or the page of the
            # program's command of that name (which may hand over to the package).
            program = subcommands("fragtraj")
            for command in subcommands("python3 -m fragtraj"):
                name = f"fragtraj-{command}"
                expected.add(name)
                documented = page_commands(name) if name in self.names else []
                with self.subTest(python_command=command):
                    self.assertTrue(f"python3 -m fragtraj {command}" in documented or
                                    (command in program and f"fragtraj {command}" in documented),
                                    f"docs/commands/{name}.md documents no such command")
        self.assertEqual(expected - set(self.names), set(),
                         "commands without a page: add docs/commands/NAME.md (CONTRIBUTING.md)")
        self.assertEqual(set(self.names) - expected, set(), "pages of no command")

    def test_installed_where_man_finds_them(self):
        manpath = os.path.join(self.prefix.name, "share", "man")
        for name in self.names:
            with self.subTest(page=name):
                found = subprocess.run(["man", "-w", name], capture_output=True, text=True,
                                       env={**MAN_ENV, "MANPATH": manpath})
                self.assertEqual(found.stdout.strip(),
                                 os.path.join(manpath, "man1", name + ".1"))

    def test_render_without_a_warning(self):
        for name in self.names:
            page = os.path.join(self.built, name + ".1")
            for width in (80, 60):
                with self.subTest(page=name, width=width):
                    rendered = render(page, width)
                    self.assertEqual(rendered.returncode, 0)
                    self.assertEqual(rendered.stderr, "")
            with self.subTest(page=name, groff="-ww"):
                ran = subprocess.run(["groff", "-k", "-Tutf8", "-man", "-ww", "-z", page], capture_output=True,
                                     text=True, env=MAN_ENV)
                self.assertEqual(ran.stderr, "")

    def test_every_option_of_the_command_and_none_other(self):
        for name in self.names:
            with self.subTest(page=name):
                offered = set()
                for command in page_commands(name):
                    offered |= set(LONG_OPTION.findall(help_text(command)))
                # Examples may run other commands too (a field, then its report).
                described = re.sub(r"^EXAMPLES\n.*?(?=^\S)", "", self.text[name],
                                   flags=re.S | re.M)
                shown = set(LONG_OPTION.findall(described))
                self.assertEqual(offered - shown, set(), "options the page leaves out")
                self.assertEqual(shown - offered, set(), "options the commands do not have")

    def test_the_calculators_page_names_every_entry_and_command(self):
        text = self.text["fragtraj"]
        for word in [*ENTRY_NAMES, "FRAGTRAJ_DISPLAY", "ENTRIES", "RESULTS", "FAULT BOXES",
                     "CHOOSING THE STEP", "EXIT STATUS",
                     *(f"fragtraj-{c}(1)" for c in subcommands("fragtraj"))]:
            with self.subTest(word=word):
                self.assertRegex(text, rf"(?<![\w-]){re.escape(word)}(?![\w-])")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    BUILD = build_tree(PROGRAM)
    if not os.path.isdir(os.path.join(BUILD, "docs", "man")):
        print("no manual pages in this build (Sphinx is missing): skipped")
        sys.exit(77)
    unittest.main()

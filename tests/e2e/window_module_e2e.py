#!/usr/bin/python3
"""The window module's interface check: a copy of the program with a module
built against another window interface (or naming none) beside it, where the
program looks first. The module is refused in one line naming both interfaces
and its path, before anything in it runs (its other entry points abort), and
the program goes on as it does without a module: the terminal where standard
input is one, else no display."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from terminal_pane import Pane, clean_env

PROGRAM = None
MODULES = {"foreign": os.environ.get("FRAGTRAJ_FOREIGN_MODULE"),
           "unversioned": os.environ.get("FRAGTRAJ_UNVERSIONED_MODULE")}
FOREIGN_VERSION = 999999  # what the foreign module is built for
FIRST_PROMPT = "Initial  x-coordinate of Fragment [m]    = ?"


def refusal_pattern(module_path, kind):
    """The line that refuses the module: its path, its interface, ours."""
    said = (f"is built for window interface {FOREIGN_VERSION}" if kind == "foreign"
            else "names no window interface version")
    return re.escape(f"the window module {module_path} {said}; this program's is ") + r"(\d+)"


class ForeignModuleTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="fragtraj-module-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.program = os.path.join(self.folder, "fragtraj")
        shutil.copy2(PROGRAM, self.program)
        self.module = os.path.join(self.folder, "fragtraj-window.so")
        # A desktop is named, so the module is loaded; none is ever reached.
        self.env = dict(clean_env(), DISPLAY=":97")

    def use_module(self, kind):
        shutil.copy2(MODULES[kind], self.module)

    def program_version(self, match):
        ours = int(match.group(1))
        self.assertNotEqual(ours, FOREIGN_VERSION)
        return ours

    def test_asked_for_window_is_refused_in_one_line(self):
        for kind in MODULES:
            with self.subTest(kind):
                self.use_module(kind)
                result = subprocess.run([self.program, "--display", "window"], stdin=subprocess.DEVNULL,
                                        capture_output=True, env=self.env, timeout=60)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                line = result.stderr.decode()
                match = re.fullmatch("fragtraj: the window display cannot start: "
                                     + refusal_pattern(self.module, kind) + "\n", line)
                self.assertIsNotNone(match, line)
                self.program_version(match)

    def test_no_terminal_either_says_both_in_one_line(self):
        self.use_module("foreign")
        result = subprocess.run([self.program], stdin=subprocess.DEVNULL, capture_output=True,
                                env=self.env, timeout=60)
        self.assertEqual(result.returncode, 1)
        line = result.stderr.decode()
        self.assertEqual(line.count("\n"), 1, line)
        self.assertRegex(line, "^fragtraj: no display: .*" + refusal_pattern(self.module, "foreign") + "\n$")

    def test_terminal_takes_over_after_the_refusal(self):
        self.use_module("foreign")
        pane = Pane(self.program, {"DISPLAY": ":97"}, redirect="2>{dir}/errors")
        self.addCleanup(pane.close)
        pane.wait(lambda: FIRST_PROMPT in "\n".join(pane.screen()), "the terminal display's first prompt")
        pane.keys("C-c")
        self.assertEqual(pane.wait_for_end(), 0)
        errors = pane.file("errors")
        match = re.fullmatch("fragtraj: " + refusal_pattern(self.module, "foreign") + "\n", errors)
        self.assertIsNotNone(match, errors)

    def test_a_stream_on_standard_input_never_loads_the_module(self):
        self.use_module("foreign")
        result = subprocess.run([self.program], input=b"", capture_output=True, env=self.env, timeout=60)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")
        self.assertIn(b"--- screen ---\n", result.stdout)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

#!/usr/bin/python3
"""fragtraj report and fragtraj plot hand their work to the Python package:
the program finds the interpreter and the package by python-package.txt
beside it (or python3 on PATH without one) and refuses, in one line and
status 2, a package it cannot find or of another version than its own. Each
case runs a copy of the program in a folder of its own, so nothing of the
build tree's package is in reach; the build tree's program itself draws."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
STANDARD_CASE = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"


def environment(**more):
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "DISPLAY", "WAYLAND_DISPLAY")}
    env["PYTHONNOUSERSITE"] = "1"  # a package in the user's site is not the one asked for
    env.update(more)
    return env


def program_version():
    said = subprocess.run([PROGRAM, "--version"], capture_output=True, text=True, check=True).stdout
    return re.fullmatch(r"fragtraj (\S+)\n", said).group(1)


class PackageFoundOrRefused(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="fragtraj-handover-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.bin = os.path.join(self.folder, "bin")
        os.mkdir(self.bin)
        self.program = os.path.join(self.bin, "fragtraj")
        shutil.copy2(PROGRAM, self.program)
        self.needed = f"the Python package fragtraj {program_version()} is needed: "

    def package_file(self, text):
        with open(os.path.join(self.bin, "python-package.txt"), "w", encoding="utf-8") as f:
            f.write(text)

    def package_of_version(self, version):
        """A folder holding a package fragtraj that says VERSION, as the build writes it."""
        root = os.path.join(self.folder, "site")
        os.makedirs(os.path.join(root, "fragtraj"))
        with open(os.path.join(root, "fragtraj", "__init__.py"), "w", encoding="utf-8") as f:
            f.write("raise ImportError('a package of another version must not be imported')\n")
        with open(os.path.join(root, "fragtraj", "_build_info.py"), "w", encoding="utf-8") as f:
            f.write(f'fragtraj_version = "{version}"\n')
        return root

    def refused(self, command, env=None):
        arguments = {"report": ["report", "out", "-o", "report.html"],
                     "plot": ["plot", "trajectory", "--case", STANDARD_CASE,
                              "-o", "path.svg"]}[command]
        result = subprocess.run([self.program, *arguments], capture_output=True, text=True, cwd=self.folder,
                                env=env or environment(), timeout=120)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
        return result.stderr

    def test_a_package_of_another_version_is_refused(self):
        root = self.package_of_version("0.0.1")
        self.package_file(f"interpreter={sys.executable}\npackage=../site\n")
        for command in ("report", "plot"):
            with self.subTest(command):
                self.assertEqual(self.refused(command), f"fragtraj {command}: {self.needed}"
                                 f"{os.path.join(root, 'fragtraj')} is version 0.0.1\n")

    def test_a_missing_package_is_named(self):
        empty = os.path.join(self.folder, "empty")
        os.mkdir(empty)
        self.package_file(f"# written by the install\ninterpreter={sys.executable}\npackage=../empty\n")
        self.assertEqual(self.refused("report"), f"fragtraj report: {self.needed}not found by "
                         f"{sys.executable} (in {empty} or on its path)\n")

    def test_without_a_package_file_python3_on_path_is_asked(self):
        tools = os.path.join(self.folder, "tools")
        os.mkdir(tools)
        os.symlink(sys.executable, os.path.join(tools, "python3"))
        cases = [(tools, f"not found by {os.path.join(tools, 'python3')} (on its path)"),
                 (os.path.join(self.folder, "nowhere"),
                  "not found (no python-package.txt beside the program or in its share folder, "
                  "and no python3 on PATH)")]
        for path, said in cases:
            with self.subTest(path):
                self.assertEqual(self.refused("report", environment(PATH=path)),
                                 f"fragtraj report: {self.needed}{said}\n")

    def test_an_interpreter_that_cannot_run_is_named(self):
        missing = os.path.join(self.folder, "no-such-python")
        self.package_file(f"interpreter={missing}\npackage=.\n")
        file = os.path.join(self.bin, "python-package.txt")
        self.assertEqual(self.refused("plot"), f"fragtraj plot: {self.needed}cannot run {missing}: "
                         f"No such file or directory (named in {file})\n")

    def test_a_package_file_without_interpreter_is_named(self):
        self.package_file("package=.\n")
        file = os.path.join(self.bin, "python-package.txt")
        self.assertEqual(self.refused("report"), f"fragtraj report: {self.needed}{file} names no interpreter\n")


class BuildTreeDraws(unittest.TestCase):
    def test_plot_with_nothing_on_pythonpath(self):
        """The build tree's program finds the build tree's package by itself,
        and never a folder fragtraj where it is run."""
        folder = tempfile.mkdtemp(prefix="fragtraj-handover-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        if not os.path.exists(os.path.join(os.path.dirname(PROGRAM), "python-package.txt")):
            self.skipTest("this build has no Python package")
        os.mkdir(os.path.join(folder, "fragtraj"))
        with open(os.path.join(folder, "fragtraj", "__init__.py"), "w", encoding="utf-8") as f:
            f.write("raise ImportError('the current folder is not the package')\n")
        picture = os.path.join(folder, "path.svg")
        subprocess.run([PROGRAM, "plot", "trajectory", "--case", STANDARD_CASE, "-o", picture], check=True,
                       cwd=folder, env=environment(MPLBACKEND="Agg"), timeout=300)
        with open(picture, encoding="utf-8") as f:
            self.assertIn("<svg", f.read(1000))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

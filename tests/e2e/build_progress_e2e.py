#!/usr/bin/python3
"""make run's build: its talk in the log, only how far it has come on the
screen (a first build was some 110 s of silence), the whole log when it fails."""

import os
import pty
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "build_progress.sh")

# A build as CMake talks: progress lines, other lines, a warning on standard error.
FAKE_BUILD = """#!/bin/sh
for p in 3 8 12 12 47 61 100; do echo "[ $p%] Building CXX object src/f$p.cpp.o"; done
echo "In file included from x.h:3:" >&2
exit "$1"
"""


class BuildProgress(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.build = os.path.join(self.dir.name, "build.sh")
        with open(self.build, "w") as f:
            f.write(FAKE_BUILD)
        os.chmod(self.build, 0o755)
        self.log = os.path.join(self.dir.name, "run.log")
        with open(self.log, "w") as f:
            f.write("configured\n")  # what the configure step wrote first

    def tearDown(self):
        self.dir.cleanup()

    def test_a_line_at_each_tenth_and_the_talk_in_the_log(self):
        done = subprocess.run([SCRIPT, self.log, self.build, "0"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0)
        lines = done.stdout.splitlines()
        self.assertTrue(lines[0].startswith("building (the first build takes a minute or two"), lines)
        self.assertEqual(lines[1:], ["  12 %", "  47 %", "  61 %", "  100 %"])
        with open(self.log) as f:
            log = f.read()
        self.assertTrue(log.startswith("configured\n[ 3%] Building"), log)
        self.assertIn("In file included from x.h:3:", log)

    def test_a_failed_build_shows_its_log_and_status(self):
        done = subprocess.run([SCRIPT, self.log, self.build, "2"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 2)
        self.assertIn("In file included from x.h:3:", done.stdout)
        self.assertFalse(os.path.exists(self.log + ".status"))

    def test_one_line_rewritten_on_a_terminal(self):
        main, side = pty.openpty()
        process = subprocess.Popen([SCRIPT, self.log, self.build, "0"], stdout=side, stderr=side)
        os.close(side)
        shown = b""
        while True:
            try:
                chunk = os.read(main, 4096)
            except OSError:  # the terminal's far end closed
                break
            if not chunk:
                break
            shown += chunk
        os.close(main)
        self.assertEqual(process.wait(), 0)
        progress = shown.decode().split("\n", 1)[1]
        self.assertEqual(progress.replace("\r\n", "\n"),
                         "\r    3 %\r    8 %\r   12 %\r   47 %\r   61 %\r  100 %\n")


if __name__ == "__main__":
    sys.argv.pop(1)  # the program: not needed here
    unittest.main()

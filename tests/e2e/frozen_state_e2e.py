#!/usr/bin/python3
"""Runs whose state freezes: once a step of 1e-5 m can no longer change x (at
256 m for a single, or from 300 m on), y and t soon stop changing too and
every later step leaves the whole state as it was. The run must end there and
show its results instead of a blank screen for ever."""

import os
import subprocess
import sys
import unittest
from concurrent.futures import ThreadPoolExecutor

PROGRAM = None

# The launch point changes; the rest is the worked 30 degree, 600 m/s case.
CASES = {
    "from the ground": ["0", "0"],
    "from 300 m out and 100 m up": ["300", "100"],
}
REST = ["30", "600", "15", "21", "760", ".5", "1", ".01", "7800", "0", "0", "1e-5"]


def sanitized(program):
    """Under the sanitizers the some 10^7 steps take too long for a test run."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


def run(launch):
    text = "".join(v + "\n" for v in launch + REST)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    # Generous: about a minute on an idle machine.
    return subprocess.run([PROGRAM], input=text.encode(), capture_output=True, timeout=1800,
                          env=env)


class FrozenState(unittest.TestCase):
    def test_the_results_are_shown(self):
        if sanitized(PROGRAM):
            self.skipTest("sanitizer build")
        with ThreadPoolExecutor(len(CASES)) as pool:
            results = dict(zip(CASES, pool.map(run, CASES.values())))
        for name, result in results.items():
            with self.subTest(name):
                self.assertEqual(result.returncode, 0)
                rows = result.stdout.decode().split("--- screen ---\n", 1)[1].split("\n")
                self.assertIn("Horizontal Range [m]", rows[10])
                self.assertIn("Ballistic Coefficient BC =  18.17525", rows[18])
                self.assertEqual(rows[24], "Press any key to continue")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()

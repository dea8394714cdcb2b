#!/usr/bin/python3
"""Whole runs of the real program through the pipe display: typed entries in,
exact screen out; fault boxes answered from the input; stop requests."""

import os
import signal
import subprocess
import sys
import time
import unittest

import reference_trajectory

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = None

STANDARD_RUN = ["0", "0", "45", "800", "15", "21", "760", ".5", "1", ".01", "7800", "0", "0", "1"]


def run(text, timeout=120):
    result = subprocess.run([PROGRAM], input=text.encode(), capture_output=True,
                            timeout=timeout, env=without_display())
    return result.returncode, result.stdout.decode()


def without_display():
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    return env


def entries(values):
    return "".join(v + "\n" for v in values)


def screen_rows(output):
    rows = output.split("--- screen ---\n", 1)[1].split("\n")
    return rows[:25]


def inside_frame(row):
    """A panel row's text without the frame's vertical lines."""
    return row.strip().strip("\u2551").strip()


def shown_number(row):
    return float(inside_frame(row).split("=")[1])


def expected(name):
    with open(os.path.join(HERE, "expected", name), encoding="utf-8") as f:
        return f.read()


def box(caption, statement, answer):
    return (f"[{caption}]\nLine: {statement} (in main module)\nIllegal function call\n"
            f"Continue?\nYes/No?\n{answer}\n")


class WholeRun(unittest.TestCase):
    def test_standard_run_shows_the_results_screen(self):
        status, output = run(entries(STANDARD_RUN))
        self.assertEqual(status, 0)
        self.assertEqual(output, expected("standard_run.txt"))

    def test_standard_run_agrees_with_an_independent_integration(self):
        _, output = run(entries(STANDARD_RUN))
        rows = screen_rows(output)
        shown_range = shown_number(rows[10])
        shown_time = shown_number(rows[13])
        reference = reference_trajectory.integrate([float(v) for v in STANDARD_RUN])
        # Single-precision state over ~600 steps of 1 m: agreement to a few cm.
        self.assertAlmostEqual(shown_range, reference["range"], delta=0.05)
        self.assertAlmostEqual(shown_time, reference["time"], delta=0.01)

    def test_a_key_at_the_end_is_not_needed_when_input_ends(self):
        status, output = run(entries(STANDARD_RUN) + "k")
        self.assertEqual(status, 0)
        self.assertEqual(screen_rows(output)[24], "Press any key to continue")

    def test_empty_input_ends_at_the_first_prompt(self):
        status, output = run("")
        self.assertEqual(status, 0)
        rows = screen_rows(output)
        self.assertEqual(inside_frame(rows[4]), "Initial  x-coordinate of Fragment [m]    = ?")
        self.assertEqual(rows[24], "")

    def test_line_ends_of_every_kind_are_enter(self):
        crlf = "".join(v + "\r\n" for v in STANDARD_RUN)
        cr = "".join(v + "\r" for v in STANDARD_RUN)
        self.assertEqual(run(crlf)[1], expected("standard_run.txt"))
        self.assertEqual(run(cr)[1], expected("standard_run.txt"))


class NoDisplay(unittest.TestCase):
    def test_without_window_terminal_or_pipe_says_so_in_one_line_and_fails(self):
        with open(os.devnull, "rb") as nothing:  # a device: neither pipe, file nor terminal
            result = subprocess.run([PROGRAM], stdin=nothing, capture_output=True,
                                    timeout=30, env=without_display())
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr.decode().count("\n"), 1)
        self.assertIn("no display", result.stderr.decode())


class FaultBoxes(unittest.TestCase):
    NEGATIVE_MASS = STANDARD_RUN[:9] + ["-.01", "7800"]

    def test_negative_mass_yes_continues_without_drag(self):
        text = entries(self.NEGATIVE_MASS) + "y" + entries(STANDARD_RUN[11:])
        status, output = run(text)
        self.assertEqual(status, 0)
        self.assertTrue(output.startswith(box("Unhandled Error #5", 124, "Yes")), output[:300])
        rows = screen_rows(output)
        self.assertEqual(inside_frame(rows[18]), "Ballistic Coefficient BC =  0")
        self.assertEqual(rows[24], "Press any key to continue")

    def test_negative_mass_no_ends_before_the_range_wind_prompt(self):
        status, output = run(entries(self.NEGATIVE_MASS) + "n" + entries(STANDARD_RUN[11:]))
        self.assertEqual(status, 0)
        self.assertTrue(output.startswith(box("Unhandled Error #5", 124, "No")))
        rows = screen_rows(output)
        self.assertIn("Density of Fragment", rows[14])
        self.assertEqual(inside_frame(rows[15]), "")

    def test_end_of_input_answers_no(self):
        status, output = run(entries(self.NEGATIVE_MASS))
        self.assertEqual(status, 0)
        self.assertTrue(output.startswith(box("Unhandled Error #5", 124, "No")))

    def test_range_wind_equal_to_the_corrected_speed_faults_at_143(self):
        # 800.1 doubled and squared rounds up in single, so the law-of-cosines
        # difference for an air-relative speed of zero comes out negative.
        values = ["20", "0", "0", "800.1"] + STANDARD_RUN[4:11] + ["800.1", "0", "1"]
        status, output = run(entries(values) + "y")
        self.assertEqual(status, 0)
        self.assertTrue(output.startswith(box("Unhandled Error #5", 143, "Yes")), output[:300])

    def test_air_below_absolute_zero_faults_at_every_evaluation(self):
        values = STANDARD_RUN[:4] + ["-300"] + STANDARD_RUN[5:]
        status, output = run(entries(values) + "yyyyyn")
        self.assertEqual(status, 0)
        self.assertEqual(output.count(box("Unhandled Error #5", 194, "Yes")), 5)
        self.assertEqual(output.count(box("Unhandled Error #5", 194, "No")), 1)
        self.assertNotIn("RESULTS:", output)

    def test_climbing_above_the_atmosphere_faults_at_197(self):
        values = ["0", "0", "89", "3000", "15", "21", "760", "0", "1", "1000", "7800",
                  "0", "0", "10"]
        status, output = run(entries(values) + "n")
        self.assertEqual(status, 0)
        self.assertTrue(output.startswith(box("Unhandled Error #5", 197, "No")), output[:300])


class StopRequests(unittest.TestCase):
    LONG = STANDARD_RUN[:13] + [".000001"]

    def stop_during_integration(self, sig):
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   env=without_display())
        process.stdin.write(entries(self.LONG).encode())
        process.stdin.flush()
        time.sleep(1.0)
        self.assertIsNone(process.poll(), "the long integration ended by itself")
        process.send_signal(sig)
        output, _ = process.communicate(timeout=10)  # a stop that hangs fails here
        self.assertEqual(process.returncode, 0)
        rows = screen_rows(output.decode())
        self.assertNotIn("RESULTS:", "\n".join(rows))

    def test_sigterm_during_a_long_integration_ends_the_program(self):
        self.stop_during_integration(signal.SIGTERM)

    def test_sigint_during_a_long_integration_ends_the_program(self):
        self.stop_during_integration(signal.SIGINT)

    def start(self, text):
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   env=without_display())
        process.stdin.write(text.encode())
        process.stdin.flush()
        time.sleep(0.5)
        self.assertIsNone(process.poll())
        return process

    def test_sigterm_during_an_entry_ends_the_program(self):
        process = self.start("12")
        process.send_signal(signal.SIGTERM)
        output, _ = process.communicate(timeout=10)
        self.assertEqual(process.returncode, 0)
        self.assertIn("= ? 12", screen_rows(output.decode())[4])

    def test_sigterm_during_the_end_wait_ends_the_program(self):
        process = self.start(entries(STANDARD_RUN))
        process.send_signal(signal.SIGTERM)
        output, _ = process.communicate(timeout=10)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(output.decode(), expected("standard_run.txt"))

    def test_a_key_at_the_end_wait_ends_the_program(self):
        process = self.start(entries(STANDARD_RUN))
        process.stdin.write(b"\x1b[A")  # an arrow key will do
        process.stdin.flush()
        output, _ = process.communicate(timeout=10)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(output.decode(), expected("standard_run.txt"))

    def test_arithmetic_trap_shows_a_critical_box_and_fails(self):
        process = self.start("")
        process.send_signal(signal.SIGFPE)
        time.sleep(0.3)
        process.stdin.write(b"k")  # any key answers OK
        output, _ = process.communicate(timeout=10)
        self.assertEqual(process.returncode, 1)
        self.assertTrue(output.decode().startswith("[Critical Error]\nDivision by zero\nOK\nOK\n"))

    def test_sigterm_while_a_box_waits_ends_the_program(self):
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   env=without_display())
        process.stdin.write(entries(FaultBoxes.NEGATIVE_MASS).encode())
        process.stdin.flush()
        time.sleep(0.5)
        process.send_signal(signal.SIGTERM)
        output, _ = process.communicate(timeout=10)
        self.assertEqual(process.returncode, 0)
        self.assertIn("Yes/No?\n--- screen ---", output.decode())


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

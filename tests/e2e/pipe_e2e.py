#!/usr/bin/python3
"""Whole runs of the real program through the pipe display: typed entries in,
exact screen out; fault boxes answered from the input; stop requests."""

import os
import signal
import subprocess
import sys
import unittest

import reference_trajectory
from process_state import read_until, wait_until_computing, wait_until_idle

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


class DisplayChoice(unittest.TestCase):
    """--display and FRAGTRAJ_DISPLAY: the display named starts, or one line says why not."""

    def test_the_display_named_starts_or_says_why_not(self):
        standard = entries(STANDARD_RUN).encode()
        cases = (
            # name, arguments, environment, input, status, standard error holds
            ("--display pipe", ["--display", "pipe"], {}, standard, 0, None),
            ("FRAGTRAJ_DISPLAY=pipe", [], {"FRAGTRAJ_DISPLAY": "pipe"}, standard, 0, None),
            ("--display window, no desktop", ["--display", "window"], {}, None, 1,
             "the window display cannot start: neither DISPLAY nor WAYLAND_DISPLAY names a desktop display"),
            ("FRAGTRAJ_DISPLAY=window, no desktop", [], {"FRAGTRAJ_DISPLAY": "window"}, None, 1,
             "the window display cannot start: neither DISPLAY nor WAYLAND_DISPLAY names a desktop display"),
            ("--display terminal, no terminal", ["--display", "terminal"], {}, None, 1,
             "the terminal display cannot start: standard input is no terminal"),
            ("FRAGTRAJ_DISPLAY unknown", [], {"FRAGTRAJ_DISPLAY": "tv\x1b[2J"}, None, 2,
             'FRAGTRAJ_DISPLAY must be window, terminal or pipe, not "tv\\x1B[2J"'),
        )
        for name, args, env, given, status, said in cases:
            with self.subTest(name):
                with open(os.devnull, "rb") as nothing:
                    # A session of its own: no controlling terminal to fall back on.
                    result = subprocess.run([PROGRAM, *args], input=given,
                                            stdin=None if given is not None else nothing,
                                            capture_output=True, timeout=120, start_new_session=True,
                                            env={**without_display(), **env})
                self.assertEqual(result.returncode, status, result.stderr)
                if said is None:
                    self.assertEqual(result.stdout.decode(), expected("standard_run.txt"))
                    self.assertEqual(result.stderr, b"")
                else:
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(result.stderr.decode().count("\n"), 1, result.stderr)
                    self.assertIn(said, result.stderr.decode())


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
        wait_until_computing(process.pid)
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
        wait_until_idle(process.pid)  # every key taken, waiting for the next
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
        shown = read_until(process.stdout, "Division by zero\nOK\n")
        process.stdin.write(b"k")  # any key answers OK
        output, _ = process.communicate(timeout=10)
        self.assertEqual(process.returncode, 1)
        self.assertTrue((shown + output).decode().startswith("[Critical Error]\nDivision by zero\nOK\nOK\n"))

    def test_sigterm_while_a_box_waits_ends_the_program(self):
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   env=without_display())
        process.stdin.write(entries(FaultBoxes.NEGATIVE_MASS).encode())
        process.stdin.flush()
        shown = read_until(process.stdout, "Yes/No?\n")
        process.send_signal(signal.SIGTERM)
        # The input stays open: the stop alone must end the box.
        self.assertEqual(process.wait(timeout=10), 0)
        output = shown + process.stdout.read()
        process.stdin.close()
        process.stdout.close()
        self.assertIn("Yes/No?\n--- screen ---", output.decode())


class WaysOut(unittest.TestCase):
    """Every way out holds whatever the output, the signals and the limits do."""

    def test_a_stop_ends_a_run_whose_output_nobody_reads(self):
        # Fault boxes answered Yes until the output fills: nobody reads it.
        typed = (entries(STANDARD_RUN[:1] + ["50000"] + STANDARD_RUN[2:]) + "y" * 300000).encode()
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                reader, writer = os.pipe()  # never read until the end
                process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=writer,
                                           env=without_display())
                os.close(writer)
                process.stdin.write(typed[:65536])  # what the pipe takes; the rest would block us
                process.stdin.flush()
                wait_until_idle(process.pid)  # stuck on the full output
                process.send_signal(sig)
                self.assertEqual(process.wait(timeout=30), 0)
                process.stdin.close()
                os.close(reader)

    def test_output_that_cannot_be_written_is_a_failure_and_a_reader_gone_is_not(self):
        standard = entries(STANDARD_RUN)
        negative_mass = entries(FaultBoxes.NEGATIVE_MASS)
        cases = (  # name, keys, shell redirection of standard output, status, standard error holds
            ("a full disk", standard, "> /dev/full", 2, "No space left on device"),
            ("a full disk at a fault box", negative_mass, "> /dev/full", 2, "No space left on device"),
            ("a closed output", standard, ">&-", 2, "Bad file descriptor"),
            ("a reader gone early", standard, "| head -c 10 > /dev/null", 0, None),
        )
        for name, keys, redirect, status, said in cases:
            with self.subTest(name):
                result = subprocess.run(
                    ["sh", "-c", f'"$0" {redirect}; echo "status $?" >&2' if "|" not in redirect
                     else f'"$0" {redirect}; echo "status ${{PIPESTATUS:-?}}" >&2', PROGRAM],
                    input=keys.encode(), capture_output=True, timeout=60, env=without_display())
                errors = result.stderr.decode()
                if "|" in redirect:  # sh knows no PIPESTATUS: the status is checked apart
                    errors = errors.replace("status ?\n", "")
                else:
                    self.assertIn(f"status {status}\n", errors)
                    errors = errors.replace(f"status {status}\n", "")
                if said is None:
                    self.assertEqual(errors, "")
                else:
                    self.assertEqual(errors.count("\n"), 1, errors)
                    self.assertIn(said, errors)
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=without_display())
        process.stdin.write(standard.encode())
        process.stdin.close()
        process.stdout.read(10)
        process.stdout.close()  # gone after ten bytes
        self.assertEqual(process.wait(timeout=30), 0)
        self.assertEqual(process.stderr.read(), b"")
        process.stderr.close()

    def test_signals_that_end_a_program_end_it_as_they_do(self):
        for sig in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU):
            with self.subTest(signal=sig.name):
                process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           env=without_display())
                process.stdin.write(b"12")
                process.stdin.flush()
                wait_until_idle(process.pid)
                process.send_signal(sig)
                process.wait(timeout=30)
                self.assertEqual(process.returncode, -sig)
                process.stdin.close()
                process.stdout.close()

    def test_a_trap_sent_at_the_end_wait_fails_the_run_and_keeps_the_final_screen(self):
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   env=without_display())
        process.stdin.write(entries(STANDARD_RUN).encode())
        process.stdin.flush()
        wait_until_idle(process.pid)  # at the end wait
        process.send_signal(signal.SIGFPE)  # the critical fault: the end wait ends with it
        output, _ = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 1)
        self.assertIn("--- screen ---", output.decode())

    def test_a_socket_is_read_as_a_pipe_is(self):
        import socket
        ours, theirs = socket.socketpair()
        ours.sendall(entries(STANDARD_RUN).encode())
        ours.shutdown(socket.SHUT_WR)
        result = subprocess.run([PROGRAM], stdin=theirs, capture_output=True, timeout=60,
                                env=without_display())
        ours.close()
        theirs.close()
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.decode(), expected("standard_run.txt"))

    def test_a_stack_too_small_is_one_line_not_a_crash(self):
        # Limits where the loader and the runtime surely start (below about
        # 16 KB they die before any of the program runs), up to just below
        # the program's own least.
        for kilobytes in (40, 48, 63):
            with self.subTest(stack=kilobytes):
                result = subprocess.run(["sh", "-c", f'ulimit -s {kilobytes}; exec "$0"', PROGRAM],
                                        input=entries(STANDARD_RUN).encode(), capture_output=True,
                                        timeout=60, env=without_display())
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode().count("\n"), 1)
                self.assertIn("stack limit", result.stderr.decode())
        result = subprocess.run(["sh", "-c", 'ulimit -s 64; exec "$0"', PROGRAM],
                                input=entries(STANDARD_RUN).encode(), capture_output=True,
                                timeout=60, env=without_display())
        self.assertEqual(result.stdout.decode(), expected("standard_run.txt"))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

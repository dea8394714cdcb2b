#!/usr/bin/python3
"""The terminal display under tmux: the real program in an 80 x 25 pane, driven
with key presses and read back with capture-pane. Screens are compared with
what the pipe display shows for the same keys; the terminal's settings must be
the same before and after every run, and the alternate screen left."""

import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

from process_state import wait_until_computing, wait_until_idle
from terminal_pane import Pane, alive, box_on, box_text, clean_env, WAIT_SECONDS

PROGRAM = None

STANDARD_RUN = ["0", "0", "45", "800", "15", "21", "760", ".5", "1", ".01", "7800", "0", "0", "1"]
NEGATIVE_MASS = STANDARD_RUN[:9] + ["-.01", "7800"]
LONG_RUN = STANDARD_RUN[:13] + [".000001"]


def entries(values):
    return "".join(v + "\n" for v in values)


def pipe_screen(text):
    """The 25 rows the pipe display ends with for these keys."""
    result = subprocess.run([PROGRAM], input=text.encode(), capture_output=True, timeout=120,
                            env=clean_env())
    rows = result.stdout.decode().split("--- screen ---\n", 1)[1].split("\n")[:25]
    return rows


def trimmed(rows):
    """The rows with the empty ones at the end left out."""
    rows = list(rows)
    while rows and not rows[-1]:
        rows.pop()
    return rows


class TerminalTest(unittest.TestCase):
    pane_env = None  # more of the program's environment

    def setUp(self):
        self.pane = Pane(PROGRAM, self.pane_env)
        self.pane.wait_for_screen(pipe_screen(""), "the first prompt")

    def tearDown(self):
        # Closing the pane hangs up its terminal: a program still running must end with it.
        pid_text = self.pane.file("pid")
        self.pane.close()
        if pid_text:
            pid = int(pid_text)
            deadline = time.monotonic() + WAIT_SECONDS
            while alive(pid) and time.monotonic() < deadline:
                time.sleep(0.05)
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
                self.fail("the program outlived its terminal")

    def assert_ended_cleanly(self, status=0):
        self.assertEqual(self.pane.wait_for_end(), status)
        self.assertEqual(self.pane.file("before"), self.pane.file("after"), "stty -a changed")
        self.assertEqual(self.pane.show("alternate_on"), "0", "the alternate screen was not left")
        self.assertIn("BEFORE-THE-PROGRAM", self.pane.history(), "the main screen did not come back")
        self.assertEqual(self.pane.show("cursor_flag"), "1", "the cursor was left hidden")

    def reopen(self, env=None, **pane_options):
        """A pane of its own for this test, at the first prompt."""
        self.pane.close()
        self.pane = Pane(PROGRAM, env or self.pane_env, **pane_options)
        self.pane.wait_for_screen(pipe_screen(""), "the first prompt")

    def wait_for_box(self):
        return self.pane.wait(lambda: box_on(self.pane.screen()), "the fault box")

    def assert_box_over(self, rows, frame, screen_behind):
        """Around the box the screen is as it stood when the fault came."""
        behind = [row.ljust(80) for row in screen_behind]
        top, left, bottom, right = frame
        for r, row in enumerate(rows, start=1):
            row = row.ljust(80)
            if top <= r <= bottom:
                self.assertEqual(row[:left - 1] + row[right:], behind[r - 1][:left - 1] + behind[r - 1][right:])
            else:
                self.assertEqual(row, behind[r - 1])
        self.assertEqual(self.pane.show("cursor_flag"), "0", "the cursor shows through the box")


class TypingTheForm(TerminalTest):
    def test_each_entry_shows_as_typed_and_the_screen_is_the_pipe_displays(self):
        for count in range(1, 14):
            self.pane.enter_all(STANDARD_RUN[count - 1:count])
            self.pane.wait_for_screen(pipe_screen(entries(STANDARD_RUN[:count])),
                                      f"the form after {count} entries")
            # The cursor blinks just after the next prompt's "? ".
            row, column = self.pane.cursor()
            self.assertEqual(self.pane.screen()[row - 1].ljust(80)[column - 3:column - 1], "? ")
            self.assertEqual(self.pane.show("cursor_flag"), "1")

    def test_a_refused_key_leaves_no_trace(self):
        self.pane.type("12")
        self.pane.wait_for_screen(pipe_screen("12"), "the first two digits")
        cursor = self.pane.cursor()
        for refused in [",", "a", "+", " ", "-", "D"]:
            self.pane.type(refused)
        self.pane.keys("Up", "F1", "Escape", "Tab", "C-a")
        self.pane.type("é€")
        self.pane.type("3")
        # Only the 3 came through: the screen is that of typing 123.
        self.pane.wait_for_screen(pipe_screen("123"), "123 after the refused keys")
        self.assertEqual(self.pane.cursor(), (cursor[0], cursor[1] + 1))

    def test_backspace_takes_the_last_character_off(self):
        self.pane.type("12")
        self.pane.keys("BSpace")
        self.pane.type("5")
        self.pane.wait_for_screen(pipe_screen("15"), "15 after a Backspace")


class WholeRun(TerminalTest):
    def test_the_results_are_the_pipe_displays_and_one_key_ends_the_program(self):
        self.pane.enter_all(STANDARD_RUN)
        expected = pipe_screen(entries(STANDARD_RUN))
        self.assertEqual(expected[24], "Press any key to continue")
        self.pane.wait_for_screen(expected, "the results screen")
        self.assertEqual(self.pane.show("cursor_flag"), "0", "the cursor shows at the end wait")
        self.pane.keys("Up")  # an arrow key is a key like any other here
        self.assert_ended_cleanly()

    def test_true_colour_where_the_terminal_says_so(self):
        self.pane.close()
        self.pane = Pane(PROGRAM, {"COLORTERM": "truecolor"})
        self.pane.wait_for_screen(pipe_screen(""), "the first prompt")
        coloured = self.pane.tmux("capture-pane", "-p", "-e", "-t", "t")
        self.assertIn("38;2;170;170;170", coloured)
        self.pane.keys("C-c")
        self.assert_ended_cleanly()


class FaultBoxes(TerminalTest):
    def open_box(self):
        self.pane.enter_all(NEGATIVE_MASS)
        frame = self.wait_for_box()
        rows = self.pane.screen()
        text = "\n".join(box_text(rows, frame))
        self.assertIn(" Unhandled Error #5 ", box_text(rows, frame)[0])
        for line in ["Line: 124 (in main module)", "Illegal function call", "Continue?",
                     "[ Yes ]", "[ No ]"]:
            self.assertIn(line, text)
        self.assert_box_over(rows, frame, pipe_screen(entries(NEGATIVE_MASS)))

    def test_yes_restores_the_screen_and_the_run_goes_on(self):
        self.open_box()
        self.pane.type("y")
        after = entries(NEGATIVE_MASS) + "y"
        self.pane.wait_for_screen(pipe_screen(after), "the screen behind the box")
        rest = STANDARD_RUN[11:]
        self.pane.enter_all(rest)
        self.pane.wait_for_screen(pipe_screen(after + entries(rest)), "the results")
        self.pane.type("k")
        self.assert_ended_cleanly()

    def test_no_ends_the_program(self):
        self.open_box()
        self.pane.type("n")
        self.assert_ended_cleanly()

    def test_tab_and_enter_choose_no(self):
        self.open_box()
        self.pane.keys("Tab", "Left", "Right", "Enter")
        self.assert_ended_cleanly()

    def test_escape_chooses_no(self):
        self.open_box()
        self.pane.keys("Escape")
        self.assert_ended_cleanly()

    def test_ctrl_c_while_the_box_waits_ends_the_program(self):
        self.open_box()
        self.pane.keys("C-c")
        self.assert_ended_cleanly()


class ArithmeticTrap(TerminalTest):
    """A trap signal sent to the program is a critical fault: an OK box, then
    the end with status 1, a failure, whichever way the box goes."""

    def critical_box(self):
        rows = self.pane.screen()
        frame = box_on(rows)
        if frame and " Critical Error " in box_text(rows, frame)[0]:
            return rows, frame
        return None

    def open_critical_box(self, keys_before=""):
        os.kill(self.pane.pid(), signal.SIGFPE)
        rows, frame = self.pane.wait(self.critical_box, "the critical box")
        text = "\n".join(box_text(rows, frame))
        self.assertIn("Division by zero", text)
        self.assertIn("[ OK ]", text)
        for button in ("[ Yes ]", "[ No ]"):
            self.assertNotIn(button, text)
        self.assert_box_over(rows, frame, pipe_screen(keys_before))

    def test_enter_answers_ok_and_the_program_fails(self):
        self.open_critical_box()
        self.pane.keys("Enter")
        self.assert_ended_cleanly(status=1)

    def test_a_trap_while_a_fault_box_waits_puts_the_critical_box_in_its_place(self):
        self.pane.enter_all(NEGATIVE_MASS)
        self.wait_for_box()
        self.open_critical_box(entries(NEGATIVE_MASS))
        self.pane.keys("Enter")
        self.assert_ended_cleanly(status=1)

    def test_sigterm_while_the_box_waits_ends_the_program_as_failed(self):
        # The fault has come and been shown; the stop only ends the wait for OK.
        self.open_critical_box()
        os.kill(self.pane.pid(), signal.SIGTERM)
        self.assert_ended_cleanly(status=1)


class WaysOut(TerminalTest):
    def start_long_integration(self):
        self.pane.enter_all(LONG_RUN)
        # The form is cleared when the integration starts; it then runs for minutes.
        self.pane.wait_for_screen([""] * 25, "the blank screen of the integration")
        wait_until_computing(self.pane.pid())
        self.assertFalse(self.pane.ended())

    def test_ctrl_c_during_a_long_integration_ends_the_program(self):
        self.start_long_integration()
        self.pane.keys("C-c")
        self.assert_ended_cleanly()

    def test_sigterm_during_a_long_integration_ends_the_program(self):
        self.start_long_integration()
        os.kill(self.pane.pid(), signal.SIGTERM)
        self.assert_ended_cleanly()

    def test_sighup_during_a_long_integration_ends_the_program(self):
        self.start_long_integration()
        os.kill(self.pane.pid(), signal.SIGHUP)
        self.assert_ended_cleanly()

    def test_ctrl_c_during_an_entry_ends_the_program(self):
        self.pane.type("12")
        self.pane.keys("C-c")
        self.assert_ended_cleanly()

    def test_sigint_at_a_prompt_ends_the_program(self):
        os.kill(self.pane.pid(), signal.SIGINT)
        self.assert_ended_cleanly()

    def test_sigterm_at_a_prompt_ends_the_program(self):
        os.kill(self.pane.pid(), signal.SIGTERM)
        self.assert_ended_cleanly()

    def test_sigterm_during_the_end_wait_ends_the_program(self):
        self.pane.enter_all(STANDARD_RUN)
        self.pane.wait_for_screen(pipe_screen(entries(STANDARD_RUN)), "the results screen")
        os.kill(self.pane.pid(), signal.SIGTERM)
        self.assert_ended_cleanly()

    def test_a_closed_terminal_ends_the_program(self):
        pid = self.pane.pid()
        self.pane.type("4")
        self.pane.tmux("kill-pane", "-t", "t")
        self.pane.wait(lambda: not alive(pid), "the program to end with its terminal")


class ResultsKept(TerminalTest):
    """However the display ends, its final screen stays on the normal screen."""

    def test_the_final_screen_stays_above_the_prompt(self):
        cases = (("a complete run", entries(STANDARD_RUN), "Up"),
                 ("Ctrl+C during an entry", "12", "C-c"))
        for name, typed, last_key in cases:
            with self.subTest(name):
                self.reopen()
                self.pane.type(typed.replace("\n", "\r"))
                final = pipe_screen(typed)
                self.pane.wait_for_screen(final, "the screen before the end")
                self.pane.keys(last_key)
                self.assert_ended_cleanly()
                history = self.pane.history()
                kept = trimmed(final)
                self.assertEqual(history[-len(kept):], kept)
                self.assertLess(history.index("BEFORE-THE-PROGRAM"), len(history) - len(kept))

    def test_with_output_to_a_file_it_draws_on_the_terminal_and_the_file_keeps_the_final_screen(self):
        self.reopen(redirect="> {dir}/run.txt")
        self.pane.enter_all(STANDARD_RUN)
        expected = pipe_screen(entries(STANDARD_RUN))
        self.pane.wait_for_screen(expected, "the results on the terminal")
        self.pane.keys("Up")
        self.assert_ended_cleanly()
        self.assertEqual(self.pane.file("run.txt"), "\n".join(trimmed(expected)) + "\n")

    def test_a_pasted_case_loses_no_key(self):
        # Each value after a typed-and-taken-back 12345678: every key counts.
        typed = entries("12345678" + "\b" * 8 + value for value in STANDARD_RUN)
        self.assertGreaterEqual(len(typed), 200)
        expected = pipe_screen(typed)
        self.assertEqual(expected[24], "Press any key to continue")
        self.pane.type(typed.replace("\n", "\r"))  # one paste: all of it in one write
        self.pane.wait_for_screen(expected, "the results of the pasted case")
        self.pane.keys("Up")
        self.assert_ended_cleanly()


class Choosing(TerminalTest):
    def test_where_no_window_opens_the_terminal_is_used_and_the_window_library_says_nothing(self):
        # A display is named but none answers there; SDL would complain of the
        # missing XDG_RUNTIME_DIR on standard error.
        self.reopen(env={"DISPLAY": ":97"}, unset=("XDG_RUNTIME_DIR",), redirect="2> {dir}/errors")
        self.pane.keys("C-c")
        self.assert_ended_cleanly()
        self.assertEqual(self.pane.file("errors"), "")


class JobControlAndEndingSignals(TerminalTest):
    def test_a_stopped_program_gives_the_terminal_back_and_takes_it_again(self):
        for how in ("SIGTSTP", "Ctrl+Z"):
            with self.subTest(how):
                self.reopen()
                pid = self.pane.pid()
                self.pane.type("0\r12")
                typed = pipe_screen("0\n12")
                self.pane.wait_for_screen(typed, "the second entry under way")
                if how == "SIGTSTP":
                    os.kill(pid, signal.SIGTSTP)
                else:
                    self.pane.keys("C-z")
                self.pane.wait(lambda: self.pane.show("alternate_on") == "0", "the normal screen")
                self.pane.wait(lambda: open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0] == "T",
                               "the program to stop")
                os.kill(pid, signal.SIGCONT)
                self.pane.wait_for_screen(typed, "the screen drawn again")
                self.pane.type("3\r")  # raw mode again: Enter is Enter
                self.pane.wait_for_screen(pipe_screen("0\n123\n"), "the next prompt")
                self.pane.keys("C-c")
                self.assert_ended_cleanly()

    def test_signals_that_end_a_program_restore_the_terminal_first(self):
        for sig in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU):
            with self.subTest(signal=sig.name):
                self.reopen()
                os.kill(self.pane.pid(), sig)
                self.assert_ended_cleanly(status=128 + sig)


class Resizing(TerminalTest):
    def test_a_small_terminal_asks_to_be_enlarged_and_the_screen_comes_back(self):
        self.pane.enter_all(STANDARD_RUN[:2])
        expected = pipe_screen(entries(STANDARD_RUN[:2]))
        self.pane.wait_for_screen(expected, "two entries")
        self.pane.tmux("resize-window", "-t", "t", "-x", "60", "-y", "20")
        self.pane.wait(lambda: self.pane.screen()[0].startswith("Please enlarge the terminal to 80 x 25"),
                       "the request to enlarge the terminal")
        self.pane.type("4")  # typing goes on while the grid cannot be seen
        self.pane.tmux("resize-window", "-t", "t", "-x", "80", "-y", "25")
        self.pane.wait_for_screen(pipe_screen(entries(STANDARD_RUN[:2]) + "4"), "the screen redrawn")
        self.pane.keys("C-c")
        self.assert_ended_cleanly()


class BadInput(TerminalTest):
    def test_broken_sequences_stray_bytes_and_a_long_paste_leave_no_trace(self):
        pid = self.pane.pid()
        self.pane.tmux("send-keys", "-t", "t", "-H", "1b", "5b")  # a sequence cut short
        wait_until_idle(pid)  # its end is known only after a quiet spell
        self.pane.tmux("send-keys", "-t", "t", "-H", "ff", "fe", "c3", "80", "bf", "1b", "4f")
        wait_until_idle(pid)
        self.pane.type("x" * 400)  # letters are refused, each in its turn
        wait_until_idle(pid)
        self.pane.type("7")
        self.pane.wait_for_screen(pipe_screen("7"), "7 and nothing else")
        self.pane.keys("Enter")
        self.pane.wait_for_screen(pipe_screen("7\n"), "the next prompt")
        self.pane.keys("C-c")
        self.assert_ended_cleanly()


class Idle(TerminalTest):
    def test_nothing_is_sent_while_nothing_changes(self):
        log = os.path.join(self.pane.dir, "output")
        self.pane.tmux("pipe-pane", "-o", "-t", "t", f"cat > {log}")
        time.sleep(2)
        self.pane.tmux("pipe-pane", "-t", "t")
        self.assertEqual(os.path.getsize(log) if os.path.exists(log) else 0, 0)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        sys.exit("tmux is needed for the terminal display's tests")
    unittest.main(verbosity=2)

#!/usr/bin/python3
"""The terminal display under tmux: the real program in an 80 x 25 pane, driven
with key presses and read back with capture-pane. Screens are compared with
what the pipe display shows for the same keys; the terminal's settings must be
the same before and after every run, and the alternate screen left."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None

STANDARD_RUN = ["0", "0", "45", "800", "15", "21", "760", ".5", "1", ".01", "7800", "0", "0", "1"]
NEGATIVE_MASS = STANDARD_RUN[:9] + ["-.01", "7800"]
LONG_RUN = STANDARD_RUN[:13] + [".000001"]

WAIT_SECONDS = 30  # a deadline for a screen to appear, never a measure of speed


def clean_env():
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE", "COLORTERM")}
    env.setdefault("LANG", "C.UTF-8")
    return env


def entries(values):
    return "".join(v + "\n" for v in values)


def pipe_screen(text):
    """The 25 rows the pipe display ends with for these keys."""
    result = subprocess.run([PROGRAM], input=text.encode(), capture_output=True, timeout=120,
                            env=clean_env())
    rows = result.stdout.decode().split("--- screen ---\n", 1)[1].split("\n")[:25]
    return rows


class Pane:
    """One tmux server of our own with one 80 x 25 pane that runs the program
    between two `stty -a`, then stays open so that it can still be read."""

    count = 0

    def __init__(self, env_extra=None):
        Pane.count += 1
        self.socket = f"fragtraj-terminal-e2e-{os.getpid()}-{Pane.count}"
        self.dir = tempfile.mkdtemp(prefix="fragtraj-terminal-")
        d = self.dir
        env_prefix = " ".join(f"{k}={v}" for k, v in (env_extra or {}).items())
        program = f"sh -c 'echo $$ > {d}/pid; exec env -u DISPLAY {env_prefix} {PROGRAM}'"
        script = (f"stty -a > {d}/before; echo BEFORE-THE-PROGRAM; {program}; "
                  f"echo $? > {d}/status; stty -a > {d}/after; echo done > {d}/done; exec sleep 3600")
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "t", script)

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                                capture_output=True, env=clean_env(), timeout=30)
        return result.stdout.decode()

    def close(self):
        self.tmux("kill-server")
        shutil.rmtree(self.dir, ignore_errors=True)

    def screen(self):
        rows = self.tmux("capture-pane", "-p", "-t", "t").split("\n")[:25]
        rows += [""] * (25 - len(rows))
        return [row.rstrip() for row in rows]

    def show(self, name):
        return self.tmux("display", "-p", "-t", "t", "#{" + name + "}").strip()

    def cursor(self):
        return int(self.show("cursor_y")) + 1, int(self.show("cursor_x")) + 1

    def type(self, text):
        self.tmux("send-keys", "-t", "t", "-l", "--", text)

    def keys(self, *names):
        self.tmux("send-keys", "-t", "t", *names)

    def enter_all(self, values):
        for value in values:
            self.type(value)
            self.keys("Enter")

    def file(self, name):
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as f:
            return f.read()

    def pid(self):
        text = self.wait(lambda: self.file("pid"), "the program to start")
        return int(text)

    def ended(self):
        return self.file("done") is not None

    def wait(self, condition, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError(f"waited in vain for {what}; the pane shows:\n" + "\n".join(self.screen()))

    def wait_for_screen(self, rows, what):
        self.wait(lambda: self.screen() == rows, what)

    def wait_for_end(self):
        self.wait(self.ended, "the program to end")
        return int(self.file("status"))


class TerminalTest(unittest.TestCase):
    def setUp(self):
        self.pane = Pane()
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
        self.assertIn("BEFORE-THE-PROGRAM", self.pane.screen(), "the main screen did not come back")
        self.assertEqual(self.pane.show("cursor_flag"), "1", "the cursor was left hidden")

    def wait_for_box(self):
        return self.pane.wait(lambda: box_on(self.pane.screen()), "the fault box")


def box_on(rows):
    """The box's rectangle (top, left, bottom, right, 1-based) when one shows:
    the frame whose top border carries a caption (the panel's carries none)."""
    for top, row in enumerate(rows):
        found = re.search(r"╔═+ [^═]+ ═+╗", row)
        if not found:
            continue
        left, right = found.start(), found.end() - 1
        for bottom in range(top + 1, len(rows)):
            if rows[bottom][left:left + 1] == "╚":
                return top + 1, left + 1, bottom + 1, right + 1
    return None


def box_text(rows, frame):
    top, left, bottom, right = frame
    return [rows[r - 1][left - 1:right].ljust(right - left + 1) for r in range(top, bottom + 1)]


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
        self.pane = Pane({"COLORTERM": "truecolor"})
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
        # Around the box the screen is the form as it stood when the fault came.
        behind = [row.ljust(80) for row in pipe_screen(entries(NEGATIVE_MASS))]
        top, left, bottom, right = frame
        for r, row in enumerate(rows, start=1):
            row = row.ljust(80)
            if top <= r <= bottom:
                self.assertEqual(row[:left - 1] + row[right:], behind[r - 1][:left - 1] + behind[r - 1][right:])
            else:
                self.assertEqual(row, behind[r - 1])
        self.assertEqual(self.pane.show("cursor_flag"), "0", "the cursor shows through the box")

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


class WaysOut(TerminalTest):
    def start_long_integration(self):
        self.pane.enter_all(LONG_RUN)
        # The form is cleared when the integration starts; it then runs for minutes.
        self.pane.wait_for_screen([""] * 25, "the blank screen of the integration")
        time.sleep(0.5)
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
        self.pane.tmux("send-keys", "-t", "t", "-H", "1b", "5b")  # a sequence cut short
        time.sleep(0.3)
        self.pane.tmux("send-keys", "-t", "t", "-H", "ff", "fe", "c3", "80", "bf", "1b", "4f")
        time.sleep(0.3)
        self.pane.type("x" * 400)  # letters are refused; past 15 waiting keys they are lost
        time.sleep(0.3)  # so that the 7 does not come in the same read as the paste, to be lost with it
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


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A process that has ended but is not yet reaped counts as ended.
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except FileNotFoundError:
        return False


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        sys.exit("tmux is needed for the terminal display's tests")
    unittest.main(verbosity=2)

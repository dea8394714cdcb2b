#!/usr/bin/python3
"""Whole runs of the real program in its window, on a private Xvfb: real key
presses in (xdotool), the screen decoded from screenshots cell by cell, boxes
found among the server's windows, and every way out ending with status 0 but
a critical fault's, which fails with 1."""

import os
import signal
import subprocess
import sys
import time
import unittest

# The screen decoder and the X session are shared with tools/window_figures.py.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import screen_cells  # noqa: E402
import x_session  # noqa: E402
from terminal_pane import Pane  # noqa: E402

PROGRAM = None
SERVER = None

STANDARD_RUN = ["0", "0", "45", "800", "15", "21", "760", ".5", "1", ".01", "7800", "0", "0", "1"]
# A negative mass with a positive density: the diameter's cube root faults.
NEGATIVE_MASS = STANDARD_RUN[:9] + ["-.01", "7800"]
PROMPT_ROW, PROMPT_END_COLUMN = 5, 13 + 43 + 2  # "= " prompt of 43 bytes at column 13, then "? "
END_PROMPT = "Press any key to continue"
LONG_RUN = STANDARD_RUN[:13] + [".000001"]  # hundreds of millions of steps
# The other three faulting statements (the negative mass is 124).
BELOW_ABSOLUTE_ZERO = STANDARD_RUN[:4] + ["-300"] + STANDARD_RUN[5:]  # 194, at every evaluation
WIND_AS_FAST_AS_THE_FRAGMENT = ["20", "0", "0", "800.1"] + STANDARD_RUN[4:11] + ["800.1", "0", "1"]  # 143
ABOVE_THE_ATMOSPHERE = ["0", "0", "89", "3000", "15", "21", "760", "0", "1", "1000", "7800",
                        "0", "0", "10"]  # 197


def box_texts(statement, buttons=("Yes", "No")):
    """What a fault report box draws: its three lines, then its buttons."""
    return [[f"Line: {statement} (in main module)"], ["Illegal function call"], ["Continue?"],
            list(buttons)]


def setUpModule():
    global SERVER
    SERVER = x_session.XServer()


def tearDownModule():
    SERVER.stop()


def pipe_screen(text):
    """The final screen the pipe display writes for these keys: the window
    must show the same rows."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    result = subprocess.run([PROGRAM], input=text.encode(), capture_output=True, timeout=120,
                            env=env)
    output = result.stdout.decode()
    return output.split("--- screen ---\n", 1)[1].split("\n")[:25]


def entries(values):
    return "".join(v + "\n" for v in values)


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.program = None

    def tearDown(self):
        if self.program is None:
            return
        if self.program.running():  # every test ends its program: something failed
            path = x_session.temporary_path(f"fragtraj-{self.id()}.png")
            try:
                x_session.save_png(self.program.picture(), screen_cells.WIDTH,
                                   screen_cells.HEIGHT, path)
                print(f"\nscreen left at {path}", file=sys.stderr)
            except Exception:
                pass
        self.program.kill()

    def start(self, display_name=None):
        self.program = x_session.WindowProgram(SERVER, PROGRAM, display_name)
        return self.program

    def wait_for_form(self):
        start_screen = pipe_screen("")
        return self.program.wait_for_screen(lambda rows: rows == start_screen)

    def assert_ends_with_status_0(self):
        self.assert_ends_with_status(0)

    def assert_ends_with_status(self, status):
        self.assertEqual(self.program.wait(timeout=10), status)
        self.assertTrue(SERVER.wait_until_gone(self.program.window), "the window stayed")

    def wait_for_box(self, title="Unhandled Error #5"):
        return SERVER.wait_for_window(title, exclude=(self.program.window.id,))


class Start(WindowTest):
    def test_the_form_shows_as_in_the_pipe_display_with_the_cursor_after_the_prompt(self):
        program = self.start()
        _, cells, _ = self.wait_for_form()
        for line in cells:
            for byte, attribute in line:
                self.assertIn(attribute, (7, None), "foreground 7 on background 0 throughout")
        # The cursor blinks: look until a screenshot catches it.
        cursor = None
        for _ in range(100):
            cursor = program.screen()[2]
            if cursor:
                break
        self.assertEqual(cursor, (PROMPT_ROW, PROMPT_END_COLUMN))
        SERVER.close_window(program.window)
        self.assert_ends_with_status_0()

    def test_closing_the_window_ends_with_status_0(self):
        program = self.start()
        self.wait_for_form()
        SERVER.close_window(program.window)
        self.assert_ends_with_status_0()

    def test_stop_keys_and_signals_end_an_entry_with_status_0(self):
        for stop in ("alt+F4", "ctrl+Pause", signal.SIGTERM, signal.SIGINT):
            with self.subTest(stop=stop):
                program = self.start()
                self.wait_for_form()
                if isinstance(stop, str):
                    SERVER.key(stop)
                else:
                    program.signal(stop)
                self.assert_ends_with_status_0()
                program.kill()


class Resize(WindowTest):
    def test_a_larger_window_shows_the_picture_scaled_with_its_aspect_kept(self):
        # Twice the size fits either way; the rest of the window is a black bar.
        for width, height, bar_x, bar_y in ((1280, 1000, 0, 100), (1400, 800, 60, 0)):
            with self.subTest(size=(width, height)):
                program = self.start()
                form, _, _ = self.wait_for_form()
                SERVER.xdotool("windowmove", "--sync", str(program.window.id), "0", "0")
                SERVER.xdotool("windowsize", "--sync", str(program.window.id), str(width), str(height))
                self.assertEqual(self.scaled_screen(program, width, height, bar_x, bar_y), form)
                SERVER.close_window(program.window)
                self.assert_ends_with_status_0()
                program.kill()

    def scaled_screen(self, program, width, height, bar_x, bar_y, timeout=10):
        """The rows of a picture drawn at twice its size inside bars of black."""
        deadline = time.monotonic() + timeout
        while True:
            x, y, w, h = SERVER.geometry(program.window)
            self.assertEqual((w, h), (width, height))
            pixels = SERVER.palette_screenshot(x, y, w, h)
            picture, whole = [], True
            for row in range(height):
                line = pixels[row * width:(row + 1) * width]
                inside_y = bar_y <= row < height - bar_y
                if not inside_y or bar_x:
                    bars = line if not inside_y else line[:bar_x] + line[width - bar_x:]
                    whole = whole and all(p == 0 for p in bars)
                if inside_y and (row - bar_y) % 2 == 0:
                    doubled = line[bar_x:width - bar_x]
                    below = pixels[(row + 1) * width + bar_x:(row + 2) * width - bar_x]
                    whole = whole and doubled == below and doubled[0::2] == doubled[1::2]
                    picture.extend(doubled[0::2])
            if whole:
                cells, _ = program.decoder.decode(picture)
                rows = screen_cells.screen_rows(cells)
                return rows
            if time.monotonic() > deadline:
                self.fail("the picture was not drawn twice as large inside black bars")
            time.sleep(0.1)


class TheTerminalChosen(unittest.TestCase):
    """Where a window could open, the terminal display is had by naming it."""

    def test_the_terminal_named_is_used_although_a_window_could_open(self):
        first_prompt = pipe_screen("")
        for name, env, args in (("--display terminal", {}, "--display terminal"),
                                ("FRAGTRAJ_DISPLAY=terminal", {"FRAGTRAJ_DISPLAY": "terminal"}, "")):
            with self.subTest(name):
                pane = Pane(PROGRAM, {"DISPLAY": SERVER.name, **env}, args=args, unset=())
                try:
                    pane.wait(lambda: pane.screen() == first_prompt, "the form in the terminal")
                    self.assertIsNone(SERVER.find_window(x_session.WINDOW_TITLE), "a window opened")
                    pane.keys("C-c")
                    self.assertEqual(pane.wait_for_end(), 0)
                finally:
                    pane.close()


class NoBoxFonts(unittest.TestCase):
    """Without the X core fonts a box needs, no box can be shown: the run goes
    on as with Yes."""

    def test_the_form_goes_on_without_the_box(self):
        server = x_session.XServer(font_path="built-ins")
        program = None
        try:
            program = x_session.WindowProgram(server, PROGRAM)
            start_screen = pipe_screen("")
            program.wait_for_screen(lambda rows: rows == start_screen)
            program.enter(NEGATIVE_MASS)
            after_yes = pipe_screen(entries(NEGATIVE_MASS) + "y")
            program.wait_for_screen(lambda rows: rows == after_yes)
            self.assertEqual(len(server.top_level_windows()), 1, "no box was shown")
            server.close_window(program.window)
            self.assertEqual(program.wait(), 0)
        finally:
            if program:
                program.kill()
            server.stop()


class FullRun(WindowTest):
    def test_the_results_show_as_in_the_pipe_display_and_a_key_ends_the_wait(self):
        program = self.start()
        self.wait_for_form()
        program.enter(STANDARD_RUN)
        rows, _, cursor = program.wait_for_screen(lambda rows: rows[24] == END_PROMPT, timeout=60)
        self.assertEqual(rows, pipe_screen(entries(STANDARD_RUN)))
        self.assertIsNone(cursor, "no cursor at the end wait")
        self.assertTrue(program.running(), "the end wait waits for a key")
        SERVER.key("Left")  # an extended key ends it too
        self.assert_ends_with_status_0()

    def test_closing_the_window_at_the_end_wait_ends_with_status_0(self):
        program = self.start()
        self.wait_for_form()
        program.enter(STANDARD_RUN)
        program.wait_for_screen(lambda rows: rows[24] == END_PROMPT, timeout=60)
        SERVER.close_window(program.window)
        self.assert_ends_with_status_0()


class LongIntegration(WindowTest):
    def test_a_stop_ends_it_within_a_statement(self):
        for stop in ("close", "alt+F4", "ctrl+Pause", signal.SIGTERM):
            with self.subTest(stop=stop):
                program = self.start()
                self.wait_for_form()
                program.enter(LONG_RUN)
                # The form clears the screen when the last entry is in: the integration runs.
                program.wait_for_screen(lambda rows: not any(rows))
                self.assertTrue(program.running())
                if stop == "close":
                    SERVER.close_window(program.window)
                elif isinstance(stop, str):
                    SERVER.key(stop)
                else:
                    program.signal(stop)
                self.assert_ends_with_status_0()
                program.kill()


class FaultBox(WindowTest):
    def answer(self, box, key):
        SERVER.watch_for_its_end(box)
        SERVER.focus(box)  # as a click on the box would
        SERVER.key(key)
        self.assertTrue(SERVER.wait_for_its_end(box), "the box stayed")

    def test_yes_goes_on_with_the_form_and_the_run_completes(self):
        trace = x_session.ProtocolTrace(SERVER)
        try:
            program = self.start(trace.name)
            self.wait_for_form()
            program.enter(NEGATIVE_MASS)
            box = self.wait_for_box()
            self.assertEqual(SERVER.title(box), "Unhandled Error #5")
            texts = trace.drawn_texts()
            self.assertEqual(len(texts), 1, "one box drew text")
            self.assertEqual(texts[0], box_texts(124))
            self.answer(box, "Return")
            SERVER.focus(program.window)
            after_yes = pipe_screen(entries(NEGATIVE_MASS) + "y")
            program.wait_for_screen(lambda rows: rows == after_yes)
            program.enter(STANDARD_RUN[11:])
            whole = entries(NEGATIVE_MASS) + "y" + entries(STANDARD_RUN[11:])
            rows, _, _ = program.wait_for_screen(lambda rows: rows[24] == END_PROMPT, timeout=60)
            self.assertEqual(rows, pipe_screen(whole))
            SERVER.key("space")
            self.assert_ends_with_status_0()
        finally:
            trace.stop()
            trace.remove_log()

    def test_every_faulting_statement_reports_itself(self):
        for values, statement in ((WIND_AS_FAST_AS_THE_FRAGMENT, 143),
                                  (ABOVE_THE_ATMOSPHERE, 197)):
            with self.subTest(statement=statement):
                trace = x_session.ProtocolTrace(SERVER)
                try:
                    program = self.start(trace.name)
                    self.wait_for_form()
                    program.enter(values)
                    box = self.wait_for_box()
                    self.assertEqual(trace.drawn_texts(), [box_texts(statement)])
                    self.answer(box, "Escape")
                    self.assert_ends_with_status_0()
                finally:
                    trace.stop()
                    trace.remove_log()
                program.kill()

    def test_air_below_absolute_zero_asks_at_every_evaluation_until_no(self):
        trace = x_session.ProtocolTrace(SERVER)
        try:
            program = self.start(trace.name)
            self.wait_for_form()
            program.enter(BELOW_ABSOLUTE_ZERO)
            # Each evaluation asks anew, after the last box has gone (the server may
            # give the new box the old one's window id).
            for answer in ("Return", "Return", "Return", "Escape"):
                self.answer(self.wait_for_box(), answer)
            self.assert_ends_with_status_0()
            self.assertEqual(trace.drawn_texts(), [box_texts(194)] * 4)
        finally:
            trace.stop()
            trace.remove_log()

    def test_no_ends_the_program(self):
        program = self.start()
        self.wait_for_form()
        program.enter(NEGATIVE_MASS)
        self.answer(self.wait_for_box(), "Escape")
        self.assert_ends_with_status_0()

    def test_an_arithmetic_trap_shows_a_critical_box_and_ok_fails_the_program(self):
        trace = x_session.ProtocolTrace(SERVER)
        try:
            program = self.start(trace.name)
            self.wait_for_form()
            program.signal(signal.SIGFPE)
            box = self.wait_for_box("Critical Error")
            self.assertEqual(SERVER.title(box), "Critical Error")
            self.assertEqual(trace.drawn_texts(), [[["Division by zero"], ["OK"]]])
            self.answer(box, "Return")
            self.assert_ends_with_status(1)
        finally:
            trace.stop()
            trace.remove_log()

    def test_a_trap_while_a_fault_box_waits_puts_the_critical_box_in_its_place(self):
        program = self.start()
        self.wait_for_form()
        program.enter(NEGATIVE_MASS)
        self.wait_for_box()
        program.signal(signal.SIGFPE)
        self.answer(self.wait_for_box("Critical Error"), "Return")
        self.assert_ends_with_status(1)
        self.assertIsNone(SERVER.find_window("Unhandled Error #5"), "the fault box outlived the program")

    def test_a_stop_while_the_box_waits_closes_it_and_ends_the_program(self):
        for stop in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(stop=stop):
                program = self.start()
                self.wait_for_form()
                program.enter(NEGATIVE_MASS)
                box = self.wait_for_box()
                program.signal(stop)
                self.assert_ends_with_status_0()
                self.assertTrue(SERVER.wait_until_gone(box), "the box stayed")
                program.kill()

    def test_closing_the_window_behind_the_modal_box_ends_the_program_once_it_is_answered(self):
        program = self.start()
        self.wait_for_form()
        program.enter(NEGATIVE_MASS)
        box = self.wait_for_box()
        SERVER.close_window(program.window)
        self.assertIsNotNone(SERVER.find_window("Unhandled Error #5"), "the modal box went")
        self.answer(box, "Return")
        self.assert_ends_with_status_0()

    def test_a_box_dies_with_its_program(self):
        program = self.start()
        self.wait_for_form()
        program.enter(NEGATIVE_MASS)
        box = self.wait_for_box()
        program.process.kill()
        program.process.wait()
        self.assertTrue(SERVER.wait_until_gone(box), "the box outlived its program")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

#!/usr/bin/python3
"""Signals at random moments of a run, on the pipe display and on the terminal
display under tmux: at an entry, during the integration, while a fault box
waits, at the end wait and after the end (the final screen being written).
Each moment is reached by the program's state (output seen, its threads at
rest or computing), with a random offset on top. Whatever the signal and the
moment: the program ends within a bound, the terminal is given back, the
final screen is written, and the status is 0, 1 (a critical fault) or the
signal's own. FRAGTRAJ_SIGNAL_SEED replays a failing draw."""

import fcntl
import os
import random
import select
import signal
import struct
import subprocess
import sys
import termios
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from process_state import read_until, wait_until_computing, wait_until_idle, wait_until_threads
from terminal_pane import Pane, box_on, clean_env

PROGRAM = None

STANDARD_RUN = ["0", "0", "45", "800", "15", "21", "760", ".5", "1", ".01", "7800", "0", "0", "1"]
LONG_RUN = STANDARD_RUN[:13] + [".000001"]
NEGATIVE_MASS = STANDARD_RUN[:9] + ["-.01", "7800"]

STOPS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
ENDING = (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM)
SIGNALS = STOPS + (signal.SIGFPE,) + ENDING
PHASES = ("entry", "integration", "box", "end wait", "after the end")
PAGE = 4096
FILLER = b"." * PAGE
HEAD = b"--- screen ---\n"
END_BOUND_SECONDS = 30  # a deadline for the end, never a measure of speed


def entries(values):
    return "".join(v + "\n" for v in values)


def seeded():
    seed = int(os.environ.get("FRAGTRAJ_SIGNAL_SEED", time.time_ns() % 1_000_000))
    return seed, random.Random(seed)


def allowed(sig, phase, ended=True):
    """The statuses (as subprocess gives them) this signal may end the run with;
    ended: after the end, the run is known to have ended when the signal goes."""
    if sig in STOPS:
        return {0}
    if sig == signal.SIGFPE:  # a critical fault while the run goes on, ignored after it
        return ({0} if ended else {0, 1}) if phase == "after the end" else {1}
    # Ending signals end the process as they do; after the end they find the
    # watcher gone and stay pending until the exit.
    return {-sig, 0} if phase == "after the end" else {-sig}


def waiting_bytes(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def send(pid, sig):
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        pass  # already gone: the moment was after the exit


class Descriptor:
    """A bare descriptor where a stream is asked for."""

    def __init__(self, fd):
        self.fd = fd

    def fileno(self):
        return self.fd


def drain(fd, data=b""):
    """Reads fd to its end, as the program writes it."""
    while True:
        ready, _, _ = select.select([fd], [], [], END_BOUND_SECONDS)
        if not ready:
            raise AssertionError("the output did not end within the bound")
        chunk = os.read(fd, 65536)
        if not chunk:
            return data
        data += chunk


class RandomSends:
    """Sends every signal at every phase SENDS_PER_CASE times, in a random
    order, some runs at once; the class gives try_send for one run."""

    def one_send(self, sig, phase, rng):
        """Returns None, or what went wrong."""
        try:
            return self.try_send(sig, phase, rng)
        except AssertionError as waited_in_vain:
            return str(waited_in_vain)[:300]

    def send_all(self, workers):
        seed, rng = seeded()
        draws = [(sig, phase, random.Random(rng.random()))
                 for sig in SIGNALS for phase in PHASES for _ in range(self.SENDS_PER_CASE)]
        rng.shuffle(draws)
        with ThreadPoolExecutor(workers) as pool:
            ends = list(pool.map(lambda d: (d[0].name, d[1], self.one_send(*d)), draws))
        problems = [end for end in ends if end[2]]
        self.assertEqual(problems, [], f"{len(problems)} of {len(draws)} sends went wrong (seed {seed})")


class PipeDisplay(RandomSends, unittest.TestCase):
    maxDiff = None
    SENDS_PER_CASE = 6

    @classmethod
    def setUpClass(cls):
        cls.env = clean_env()
        cls.expected = subprocess.run([PROGRAM], input=entries(STANDARD_RUN).encode(),
                                      capture_output=True, timeout=60, env=cls.env).stdout.decode()

    def try_send(self, sig, phase, rng):
        reader, writer = os.pipe()
        if phase == "after the end":
            # Two pages of pipe, the first filled by us: the final screen's
            # head takes the second, and its rest waits until we read.
            fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 2 * PAGE)
            os.write(writer, FILLER)
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=writer,
                                   stderr=subprocess.PIPE, env=self.env)
        os.close(writer)
        seen = b""
        try:
            # The display, the run and the signal watcher: the start is over
            # (a sanitizer's takes CPU time of its own), the signals are watched.
            wait_until_threads(process.pid, 3)
            if phase == "entry":
                process.stdin.write(entries(STANDARD_RUN[:rng.randrange(0, 13)]).encode() + b"12")
                process.stdin.flush()
                wait_until_idle(process.pid, looks=3)
            elif phase == "integration":
                process.stdin.write(entries(LONG_RUN).encode())
                process.stdin.flush()
                wait_until_computing(process.pid, seconds=rng.uniform(0.01, 0.15))
            elif phase == "box":
                process.stdin.write(entries(NEGATIVE_MASS).encode())
                process.stdin.flush()
                seen = read_until(Descriptor(reader), "Yes/No?\n")
            elif phase == "end wait":
                process.stdin.write(entries(STANDARD_RUN).encode())
                process.stdin.flush()
                wait_until_idle(process.pid, looks=3)
            else:  # the run has ended (its thread is gone) once its final screen begins
                process.stdin.write(entries(STANDARD_RUN).encode())
                process.stdin.flush()
                wait_until_idle(process.pid, looks=3)  # keys typed before the end wait are not its
                process.stdin.write(b"k")
                process.stdin.flush()
                deadline = time.monotonic() + END_BOUND_SECONDS
                while waiting_bytes(reader) < len(FILLER) + len(HEAD):
                    if time.monotonic() > deadline or process.poll() is not None:
                        return "the final screen never began"
                    time.sleep(0.002)
            time.sleep(rng.uniform(0, 0.02))
            send(process.pid, sig)
            if sig == signal.SIGFPE:
                process.stdin.close()  # the end of input answers the critical box
            output = drain(reader, seen)
            output = output[len(FILLER):].decode() if phase == "after the end" else output.decode()
            try:
                status = process.wait(timeout=END_BOUND_SECONDS)
            except subprocess.TimeoutExpired:
                return "did not end within the bound"
            errors = process.stderr.read().decode()
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            for stream in (process.stdin, process.stderr):
                try:
                    stream.close()
                except (BrokenPipeError, ValueError):
                    pass
            os.close(reader)
        if status not in allowed(sig, phase):
            return f"status {status}; standard error {errors[-200:]!r}"
        if status < 0:
            return None  # ended by the signal, as any program is
        if errors:
            return f"standard error {errors[-200:]!r}"
        if HEAD.decode() not in output:
            return "no final screen"
        if len(output.split(HEAD.decode(), 1)[1].split("\n")) != 26:
            return "the final screen is cut short"
        if phase in ("end wait", "after the end") and status == 0 and output != self.expected:
            return "the finished run's output differs"
        if status == 1 and "[Critical Error]\nDivision by zero\nOK\n" not in output:
            return "status 1 without the critical box"
        return None

    def test_signals_at_random_moments_of_a_pipe_run(self):
        self.send_all(workers=8)


class TerminalDisplay(RandomSends, unittest.TestCase):
    maxDiff = None
    SENDS_PER_CASE = 2

    def try_send(self, sig, phase, rng):
        pane = Pane(PROGRAM)
        ended = False
        try:
            pane.wait(lambda: "Initial  x-coordinate" in "\n".join(pane.screen()), "the first prompt")
            pid = pane.pid()
            if phase == "entry":
                pane.enter_all(STANDARD_RUN[:rng.randrange(0, 13)])
                pane.type("12")
                wait_until_idle(pid, looks=3)
            elif phase == "integration":
                pane.enter_all(LONG_RUN)
                pane.wait(lambda: pane.screen() == [""] * 25, "the blank screen of the integration")
                wait_until_computing(pid, seconds=rng.uniform(0.01, 0.15))
            elif phase == "box":
                pane.enter_all(NEGATIVE_MASS)
                pane.wait(lambda: box_on(pane.screen()), "the fault box")
            else:
                pane.enter_all(STANDARD_RUN)
                pane.wait(lambda: pane.screen()[24] == "Press any key to continue", "the end wait")
                if phase == "after the end":
                    pane.type("k")
                    # The terminal given back: the run has ended and its final
                    # screen is under way. Otherwise the key may still be on its way.
                    ended = rng.random() < 0.5
                    if ended:
                        pane.wait(lambda: pane.show("alternate_on") == "0", "the normal screen")
            time.sleep(rng.uniform(0, 0.03))
            send(pid, sig)
            if sig == signal.SIGFPE:
                critical = lambda: any(" Critical Error " in row for row in pane.screen())
                pane.wait(lambda: pane.ended() or critical(), "the critical box or the end")
                if not pane.ended():
                    pane.keys("Enter")
            try:
                status = pane.wait_for_end()
            except AssertionError:
                return "did not end within the bound"
            status = 128 - status if status > 128 else status  # as subprocess gives it: -signal
            if status not in allowed(sig, phase, ended):
                return f"status {status}"
            if pane.file("before") != pane.file("after"):
                return "stty -a changed"
            if pane.show("alternate_on") != "0":
                return "the alternate screen was not left"
            if pane.show("cursor_flag") != "1":
                return "the cursor was left hidden"
            history = "\n".join(pane.history())
            if "BEFORE-THE-PROGRAM" not in history:
                return "the main screen did not come back"
            if status >= 0:
                kept = {"entry": "Initial  x-coordinate", "box": "Initial  x-coordinate",
                        "end wait": "RESULTS:", "after the end": "RESULTS:"}.get(phase)
                after_start = history.split("BEFORE-THE-PROGRAM", 1)[1]
                if kept and kept not in after_start:
                    return "the final screen was not left on the terminal"
            return None
        finally:
            pane.close()

    def test_signals_at_random_moments_of_a_terminal_run(self):
        self.send_all(workers=6)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

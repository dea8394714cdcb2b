#!/usr/bin/python3
"""Memory running out, wherever it happens: every allocation of a standard run
and of a fault-box run made to fail in turn (a library of the tests' own,
preloaded), memory gone from a moment on at a prompt, at a fault box, at the
end wait and while the terminal draws, and an address-space limit too small
for the program's threads. Never an abort, never a silent success: status 1
and one line (or the critical box on the pipe's output), the final screen
written as far as it goes, the terminal given back."""

import os
import signal
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

from process_state import read_until, wait_until_idle
from terminal_pane import Pane, clean_env

PROGRAM = None
SHIM = os.environ.get("FRAGTRAJ_FAILING_ALLOCATION")
SANITIZED = os.environ.get("FRAGTRAJ_SANITIZED") == "1"

STANDARD_RUN = ["0", "0", "45", "800", "15", "21", "760", ".5", "1", ".01", "7800", "0", "0", "1"]
NEGATIVE_MASS = STANDARD_RUN[:9] + ["-.01", "7800"]
OUT_OF_MEMORY = "fragtraj: Critical Error: Out of memory\n"
PARALLEL = 8


def refused_by_the_loader(status, errors):
    """The dynamic loader gave up before the program began: it says either
    that a library could not be loaded or, short of memory for its own
    tables, just "out of memory"."""
    return status == 127 and ("error while loading shared libraries" in errors
                              or errors == "out of memory\n")


def entries(values):
    return "".join(v + "\n" for v in values)


STANDARD = entries(STANDARD_RUN)
FAULT_BOX_YES = entries(NEGATIVE_MASS) + "y" + entries(STANDARD_RUN[11:])


def environment(**settings):
    env = {k: v for k, v in clean_env().items() if k != "LD_PRELOAD"}
    env.update({k: str(v) for k, v in settings.items()})
    return env


def failing_run(keys, **settings):
    """One pipe run with the library preloaded: status, output, errors, whether
    an allocation failed, the allocations made (at a normal exit)."""
    with tempfile.TemporaryDirectory(prefix="fragtraj-oom-") as folder:
        report = os.path.join(folder, "report")
        result = subprocess.run([PROGRAM], input=keys.encode(), capture_output=True, timeout=60,
                                env=environment(LD_PRELOAD=SHIM, FRAGTRAJ_ALLOCATION_REPORT=report,
                                                **settings))
        lines = []
        if os.path.exists(report):
            with open(report, encoding="ascii") as f:
                lines = f.read().split("\n")
    count = next((int(line.split()[1]) for line in lines if line.startswith("count ")), None)
    return result.returncode, result.stdout.decode(), result.stderr.decode(), "failed" in lines, count


def critical_end_problem(status, output, errors, expected_output):
    """What is wrong with a run in which an allocation failed; None when nothing."""
    if status == 0:
        # The failure was absorbed (the C++ runtime's spare pool, a cache): then
        # the run must have gone on exactly as it does with memory to spare.
        return None if output == expected_output and errors == "" else "status 0, yet not the full run"
    if status != 1:
        return f"status {status}"
    if output and "--- screen ---" not in output:
        return "output without its final screen"
    if errors == OUT_OF_MEMORY:
        return None
    # A critical fault inside the run is the run's own box, on the output.
    if errors == "" and "[Critical Error" in output and "Out of memory\nOK\n" in output:
        return None
    return f"status 1 but standard error is {errors!r}"


def needs_the_library(test):
    if SANITIZED:
        return unittest.skip("the sanitizer build replaces malloc with its own: no allocation can be made to fail")(test)
    return test


@needs_the_library
class EveryAllocationFails(unittest.TestCase):
    def test_each_allocation_of_a_standard_and_a_fault_box_run_fails_in_turn(self):
        self.assertTrue(SHIM and os.path.exists(SHIM), "the failing-allocation library was not built")
        for name, keys in (("standard run", STANDARD), ("fault box answered Yes", FAULT_BOX_YES)):
            status, expected_output, errors, failed, count = failing_run(keys)
            self.assertEqual((status, errors, failed), (0, "", False), name)
            self.assertGreater(count, 10, name)
            # Allocation 1 is the C++ runtime's spare pool for exceptions, made
            # before anything of ours; with it and all after it gone, nothing
            # can be thrown at all, so "from" starts at 2.
            cases = [("only", n) for n in range(1, count + 2)] + [("from", n) for n in range(2, count + 2)]

            def one(case):
                mode, n = case
                setting = {"FRAGTRAJ_FAIL_ALLOCATION" if mode == "only" else "FRAGTRAJ_FAIL_ALLOCATIONS_FROM": n}
                status, output, errors, failed, _ = failing_run(keys, **setting)
                if not failed:
                    problem = None if (status, output, errors) == (0, expected_output, "") else \
                        f"no allocation failed, yet status {status}, errors {errors!r}"
                else:
                    problem = critical_end_problem(status, output, errors, expected_output)
                return case, problem, errors[-300:]

            with ThreadPoolExecutor(PARALLEL) as pool:
                problems = [(case, problem, errors) for case, problem, errors in pool.map(one, cases) if problem]
            self.assertEqual(problems, [], f"{name}: (mode, N), what went wrong, standard error")


@needs_the_library
class MemoryGoneFromAMomentOn(unittest.TestCase):
    """SIGURG tells the library to fail every allocation from then on."""

    def start_pipe(self, keys, shown):
        process = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE,
                                   env=environment(LD_PRELOAD=SHIM, FRAGTRAJ_FAIL_ON_SIGURG=1))
        process.stdin.write(keys.encode())
        process.stdin.flush()
        seen = read_until(process.stdout, shown) if shown else b""
        wait_until_idle(process.pid)
        return process, seen

    def test_on_the_pipe_display_the_end_is_critical_and_the_final_screen_is_written(self):
        cases = (  # name, keys before, text to wait for, keys after the memory is gone
            ("at a prompt", entries(STANDARD_RUN[:3]), None, "800\n"),
            ("at a fault box", entries(NEGATIVE_MASS), "Yes/No?\n", "y" + entries(STANDARD_RUN[11:])),
            ("at the end wait", STANDARD, None, "k"),
        )
        for name, before, shown, after in cases:
            with self.subTest(name):
                process, seen = self.start_pipe(before, shown)
                os.kill(process.pid, signal.SIGURG)
                output, errors = process.communicate(after.encode(), timeout=60)
                output, errors = (seen + output).decode(), errors.decode()
                self.assertIn(process.returncode, (0, 1), errors)
                self.assertIn("--- screen ---\n", output)
                self.assertEqual(len(output.split("--- screen ---\n", 1)[1].split("\n")), 26,
                                 "the final screen is cut short")
                if process.returncode == 1:
                    self.assertTrue(errors == OUT_OF_MEMORY or
                                    (errors == "" and "Out of memory\nOK\n" in output), errors)
                else:  # nothing was left to allocate: the run ends as it would
                    self.assertEqual(errors, "")

    def test_on_the_terminal_display_a_failure_while_drawing_gives_the_terminal_back(self):
        pane = Pane(PROGRAM, {"LD_PRELOAD": SHIM, "FRAGTRAJ_FAIL_ON_SIGURG": "1"},
                    redirect="2> {dir}/errors")
        try:
            pane.wait(lambda: "Initial  x-coordinate" in "\n".join(pane.screen()), "the first prompt")
            pid = pane.pid()
            wait_until_idle(pid)
            os.kill(pid, signal.SIGURG)
            pane.type("12")  # the frame to draw needs memory
            self.assertEqual(pane.wait_for_end(), 1)
            self.assertEqual(pane.file("errors"), OUT_OF_MEMORY)
            self.assertEqual(pane.file("before"), pane.file("after"), "stty -a changed")
            self.assertEqual(pane.show("alternate_on"), "0", "the alternate screen was not left")
            self.assertIn("BEFORE-THE-PROGRAM", pane.history())
        finally:
            pane.close()


class AddressSpaceLimit(unittest.TestCase):
    def test_a_limit_too_small_for_the_threads_is_one_line_never_an_abort(self):
        if SANITIZED:
            self.skipTest("the sanitizer reserves terabytes of shadow memory: no such limit can hold")
        expected_output = subprocess.run([PROGRAM], input=STANDARD.encode(), capture_output=True,
                                         timeout=60, env=environment()).stdout.decode()

        def one(limit):
            result = subprocess.run(["sh", "-c", f'ulimit -v {limit}; exec "$0"', PROGRAM],
                                    input=STANDARD.encode(), capture_output=True, timeout=60,
                                    env=environment())
            return limit, result.returncode, result.stdout.decode(), result.stderr.decode()

        # The least limit (in KB) the standard run gets through, found by halving;
        # the limits below it take away one 8 MB thread stack, then two.
        low, high = 1024, 1024 * 1024
        self.assertEqual(one(high)[1], 0, "the run needs more than 1 GB of address space")
        while high - low > 256:
            middle = (low + high) // 2
            low, high = (low, middle) if one(middle)[1] == 0 else (middle, high)
        with ThreadPoolExecutor(PARALLEL) as pool:
            ends = list(pool.map(one, range(high - 20 * 1024, high + 1024, 512)))
        critical = 0
        for limit, status, output, errors in ends:
            with self.subTest(limit=limit):
                if refused_by_the_loader(status, errors):
                    continue
                if status == 0:
                    self.assertEqual((output, errors), (expected_output, ""))
                    continue
                self.assertEqual(status, 1, errors)
                self.assertEqual(errors, OUT_OF_MEMORY)
                if output:
                    self.assertIn("--- screen ---\n", output)
                critical += 1
        self.assertGreater(critical, 0, "no limit was too small for the program's threads")

    def test_a_field_whose_thread_pool_cannot_start_says_out_of_memory(self):
        if SANITIZED:
            self.skipTest("the sanitizer reserves terabytes of shadow memory: no such limit can hold")
        with tempfile.TemporaryDirectory() as folder:
            description = os.path.join(folder, "field.json")
            with open(description, "w") as f:
                f.write('{"mass": {"fixed": 0.01}, "speed": {"fixed": 800}, "elevation": {"fixed": 30},'
                        ' "fragments_real": 100, "fragments_flown": 200, "seed": 1,'
                        ' "rings": {"width": 10, "to": 1000}}')

            def one(limit):
                result = subprocess.run(["sh", "-c", f'ulimit -v {limit}; exec "$0" field "$1" --quiet --out "$2"',
                                         PROGRAM, description, os.path.join(folder, f"out-{limit}")],
                                        capture_output=True, timeout=60, env=environment())
                return limit, result.returncode, result.stderr.decode()

            # From too little for the libraries to load to enough for every thread.
            with ThreadPoolExecutor(PARALLEL) as pool:
                ends = list(pool.map(one, range(40 * 1024, 400 * 1024, 8 * 1024)))
        short = 0
        for limit, status, errors in ends:
            with self.subTest(limit=limit):
                if refused_by_the_loader(status, errors):
                    continue
                if status == 0:
                    self.assertEqual(errors, "")
                    continue
                self.assertEqual((status, errors), (1, OUT_OF_MEMORY))
                short += 1
        self.assertGreater(short, 0, "no limit was too small for the field's threads")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

"""Ctrl-C in each function of the core: a run that would take minutes ends
with KeyboardInterrupt soon after SIGINT, and the interpreter goes on."""

import os
import select
import signal
import subprocess
import sys
import textwrap
import time

import pytest

# Each call would run for minutes: tiny steps, or very many cases.
CALLS = {
    "run": "fragtraj.run(**case(step='.00001'))",
    "table": "fragtraj.table(**case(step='.00001'), every=10**9)",
    "batch": "fragtraj.batch({**case(), 'step': ['.01'] * 100000})",
    "maxrange": "fragtraj.maxrange(**case(step='.0001'))",
    "maxrange_grid": "fragtraj.maxrange_grid('mass=0.005:0.02:40', **case(step='.001'))",
    "solve": "fragtraj.solve(**case(step='.0001'), range=500, for_='speed')",
}

CHILD = textwrap.dedent("""
    import os
    import fragtraj
    from conftest import case
    print("ready", len(os.listdir("/proc/self/task")), flush=True)
    try:
        {call}
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    print("usable", fragtraj.run(**case()).range, flush=True)
""")


def threads_of(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def read_line(stream, deadline):
    """The child's next line, or "" once DEADLINE has passed."""
    remaining = deadline - time.monotonic()
    if remaining <= 0 or not select.select([stream], [], [], remaining)[0]:
        return ""
    return stream.readline().strip()


@pytest.mark.parametrize("name", sorted(CALLS))
def test_ctrl_c_raises_keyboard_interrupt_and_the_interpreter_goes_on(name):
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD.format(call=CALLS[name])], stdout=subprocess.PIPE, text=True,
        cwd=os.path.dirname(__file__), env={**os.environ, "PYTHONPATH": os.pathsep.join(
            [os.path.dirname(__file__), os.environ.get("PYTHONPATH", "")])})
    try:
        deadline = time.monotonic() + 120
        ready, before = read_line(child.stdout, deadline).split()
        assert ready == "ready"
        # In the core once its worker thread has started.
        while threads_of(child.pid) <= int(before) and time.monotonic() < deadline:
            time.sleep(0.005)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        # Uncancelled, the call would outlast this by far.
        assert read_line(child.stdout, sent + 60) == "interrupted", name
        print(f"{name}: KeyboardInterrupt {time.monotonic() - sent:.3f} s after SIGINT")
        assert read_line(child.stdout, sent + 60).startswith("usable "), name
        assert child.wait(timeout=60) == 0
    finally:
        child.kill()
        child.wait()

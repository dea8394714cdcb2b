"""Waiting for a running program's state instead of for a fixed time: until it
computes, until it sleeps, until its output shows a text. Every bound is a
deadline, never a measure of speed."""

import os
import select
import time

DEADLINE_SECONDS = 60


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def thread_states(pid):
    states = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/stat", encoding="ascii") as f:
                states.append(f.read().rsplit(")", 1)[1].split()[0])
        except FileNotFoundError:
            pass  # a thread that has just ended
    return states


def wait_until_computing(pid, seconds=0.3, timeout=DEADLINE_SECONDS):
    """Until the process has spent `seconds` of CPU time more than now."""
    start = cpu_seconds(pid)
    deadline = time.monotonic() + timeout
    while cpu_seconds(pid) - start < seconds:
        if time.monotonic() > deadline:
            raise AssertionError(f"process {pid} did not compute")
        time.sleep(0.02)


def wait_until_idle(pid, looks=10, timeout=DEADLINE_SECONDS):
    """Until every thread of the process is seen asleep in `looks` looks in a row
    (20 ms apart): it waits for a key or a signal, with nothing left to do."""
    deadline = time.monotonic() + timeout
    quiet = 0
    while quiet < looks:
        if time.monotonic() > deadline:
            raise AssertionError(f"process {pid} did not come to rest")
        states = thread_states(pid)
        quiet = quiet + 1 if states and all(s in "SD" for s in states) else 0
        time.sleep(0.02)


def read_until(stream, text, timeout=DEADLINE_SECONDS):
    """Reads the pipe `stream` until what was read holds `text`; returns all read."""
    fd = stream.fileno()
    data = b""
    deadline = time.monotonic() + timeout
    while text.encode() not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError(f"{text!r} did not come; read so far: {data[-300:]!r}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 65536)
            if not chunk:
                raise AssertionError(f"output ended before {text!r}; read: {data[-300:]!r}")
            data += chunk
    return data


def wait_until_threads(pid, count, timeout=DEADLINE_SECONDS):
    """Until the process runs at least `count` threads: past its start, with
    the threads it makes to run a case."""
    deadline = time.monotonic() + timeout
    while len(thread_states(pid)) < count:
        if time.monotonic() > deadline:
            raise AssertionError(f"process {pid} did not start {count} threads")
        time.sleep(0.01)

#!/usr/bin/python3
"""The window's first frame against a bare SDL program's, side by side on one
private Xvfb: each started in turn, ROUNDS times, and the medians told.

The first frame is the first picture in the window that is not all black: for
the calculator its form (whose background is black), for the bare program its
grey fill. Both are watched the same way, by asking the server for the
window's pixels every millisecond, so the watching costs both the same.
"Mapped" is when the server first shows the window, before anything is drawn
in it.

Usage: bench/first_frame.py [build folder] [rounds]   (default: build, 15)
"""

import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))

import x_session  # noqa: E402
from Xlib import X  # noqa: E402


def first_frame(server, command):
    """(seconds to the window mapped, seconds to its first picture)."""
    started = time.monotonic()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=server.env())
    mapped = None
    try:
        while time.monotonic() - started < 30:
            window = server.find_window(x_session.WINDOW_TITLE)
            if window is not None:
                if mapped is None:
                    mapped = time.monotonic() - started
                try:
                    geometry = window.get_geometry()
                    image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap,
                                             0xFFFFFF)
                    if image.data.count(0) != len(image.data):
                        return mapped, time.monotonic() - started
                except Exception:  # replaced or not yet viewable: look again
                    pass
            time.sleep(0.001)
        raise RuntimeError(f"{command[0]}: no first frame within 30 s")
    finally:
        process.kill()
        process.wait()


def raise_priority():
    """Ahead of other jobs on a shared machine, where allowed: the server and
    both programs inherit it, so the figures weigh the programs, not the load."""
    try:
        os.nice(-10)
    except OSError:
        pass


def main():
    raise_priority()
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    programs = {"bare SDL program": [os.path.join(build, "bench", "bare_sdl_window")],
                "fragtraj": [os.path.join(build, "fragtraj")]}
    times = {name: [] for name in programs}
    server = x_session.XServer()
    try:
        for name, command in programs.items():  # once each first: the files in the page cache
            first_frame(server, command)
        for round_number in range(rounds):
            # Turn about, so that neither always runs right after the other.
            order = list(programs.items())
            if round_number % 2:
                order.reverse()
            for name, command in order:
                times[name].append(first_frame(server, command))
    finally:
        server.stop()
    print(f"median of {rounds} runs under Xvfb, ms    mapped   first frame")
    medians = {}
    for name, samples in times.items():
        mapped = statistics.median(m for m, _ in samples) * 1000
        medians[name] = statistics.median(f for _, f in samples) * 1000
        print(f"{name:34s} {mapped:8.1f} {medians[name]:13.1f}")
    ratio = medians["fragtraj"] / medians["bare SDL program"]
    print(f"fragtraj / bare SDL program: {ratio:.2f} x")


if __name__ == "__main__":
    main()

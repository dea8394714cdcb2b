#!/usr/bin/python3
"""Measures the window display on a private Xvfb: time from start to the
first frame, key-press-to-pixel latency, CPU while idle at a prompt and at
the end wait, peak memory. Figures only; no pass or fail.

Usage: tools/window_figures.py path/to/fragtraj [seconds of idle measurement]
"""

import os
import statistics
import subprocess
import sys
import time

import screen_cells
import x_session
from Xlib import X
from Xlib.ext import xtest

STANDARD_RUN = ["0", "0", "45", "800", "15", "21", "760", ".5", "1", ".01", "7800", "0", "0", "1"]
FIRST_ENTRY_COLUMN, FIRST_ENTRY_ROW = 58, 5


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_memory_kb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def idle_cpu_percent(pid, seconds):
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / seconds * 100


def start_to_first_frame(server, program_path):
    """Seconds from the start until the window shows the form's first prompt."""
    decoder = screen_cells.Decoder()
    started = time.monotonic()
    process = subprocess.Popen([program_path], stdin=subprocess.DEVNULL, env=server.env())
    while time.monotonic() - started < 30:
        window = server.find_window(x_session.WINDOW_TITLE)
        if window is not None:
            try:
                x, y, width, height = server.geometry(window)
                pixels = screen_cells.palette_indices(server.screenshot(x, y, width, height))
                rows = screen_cells.screen_rows(decoder.decode(pixels)[0])
                if "= ?" in rows[FIRST_ENTRY_ROW - 1]:
                    return process, window, time.monotonic() - started
            except Exception:  # replaced or not yet drawn: look again
                pass
        time.sleep(0.002)
    raise RuntimeError("no first frame")


def cell_pixels(server, program, row, column):
    x, y, _, _ = server.geometry(program.window)
    return server.screenshot(x + (column - 1) * 8, y + (row - 1) * 16, 8, 14)  # above the cursor


def key_to_pixel(server, program, samples=20):
    """Seconds from a key press (XTEST) until its digit shows in the entry."""
    display = server.x
    blank = cell_pixels(server, program, FIRST_ENTRY_ROW, FIRST_ENTRY_COLUMN)
    keycode = display.keysym_to_keycode(ord("1"))
    backspace = display.keysym_to_keycode(0xFF08)
    times = []
    for _ in range(samples):
        pressed = time.monotonic()
        xtest.fake_input(display, X.KeyPress, keycode)
        xtest.fake_input(display, X.KeyRelease, keycode)
        display.sync()
        while cell_pixels(server, program, FIRST_ENTRY_ROW, FIRST_ENTRY_COLUMN) == blank:
            if time.monotonic() - pressed > 5:
                raise RuntimeError("the key never showed")
        times.append(time.monotonic() - pressed)
        xtest.fake_input(display, X.KeyPress, backspace)
        xtest.fake_input(display, X.KeyRelease, backspace)
        display.sync()
        while cell_pixels(server, program, FIRST_ENTRY_ROW, FIRST_ENTRY_COLUMN) != blank:
            time.sleep(0.001)
        time.sleep(0.05)
    return times


def main():
    program_path = os.path.abspath(sys.argv[1])
    idle_seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    server = x_session.XServer()
    try:
        starts = []
        for _ in range(5):
            process, window, seconds = start_to_first_frame(server, program_path)
            starts.append(seconds)
            server.close_window(window)
            process.wait(timeout=10)
        program = x_session.WindowProgram(server, program_path)
        program.wait_for_screen(lambda rows: "= ?" in rows[FIRST_ENTRY_ROW - 1])
        pid = program.process.pid
        latencies = key_to_pixel(server, program)
        prompt_cpu = idle_cpu_percent(pid, idle_seconds)
        program.enter(STANDARD_RUN)
        program.wait_for_screen(lambda rows: rows[24] == "Press any key to continue", timeout=60)
        time.sleep(0.5)
        end_cpu = idle_cpu_percent(pid, idle_seconds)
        memory = peak_memory_kb(pid)
        server.key("space")
        program.wait()
        program.kill()
    finally:
        server.stop()
    ms = [t * 1000 for t in latencies]
    print(f"start to first frame: median {statistics.median(starts) * 1000:.0f} ms "
          f"(min {min(starts) * 1000:.0f}, max {max(starts) * 1000:.0f}; 5 starts)")
    print(f"key press to pixel:   median {statistics.median(ms):.1f} ms "
          f"(min {min(ms):.1f}, max {max(ms):.1f}; {len(ms)} keys)")
    print(f"idle CPU at a prompt: {prompt_cpu:.2f} % of one core over {idle_seconds:g} s")
    print(f"idle CPU at the end:  {end_cpu:.2f} % of one core over {idle_seconds:g} s")
    print(f"peak memory:          {memory / 1024:.1f} MB")


if __name__ == "__main__":
    main()

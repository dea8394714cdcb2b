"""A tmux server of the tests' own with one 80 x 25 pane that runs the program
between two `stty -a`, read back with capture-pane; and the message box found
on what the pane shows."""

import os
import re
import shutil
import subprocess
import tempfile
import time

WAIT_SECONDS = 30  # a deadline for a screen to appear, never a measure of speed


def clean_env():
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE", "COLORTERM")}
    env.setdefault("LANG", "C.UTF-8")
    return env


class Pane:
    """One tmux server of our own with one 80 x 25 pane that runs the program
    between two `stty -a`, then stays open so that it can still be read."""

    count = 0

    def __init__(self, program, env_extra=None, args="", redirect="", unset=("DISPLAY",)):
        """args: the program's arguments; redirect: shell redirections for it
        (paths inside the pane's folder: {dir}); unset: variables it goes without."""
        Pane.count += 1
        self.socket = f"fragtraj-terminal-e2e-{os.getpid()}-{Pane.count}"
        self.dir = tempfile.mkdtemp(prefix="fragtraj-terminal-")
        d = self.dir
        env_prefix = " ".join(f"{k}={v}" for k, v in (env_extra or {}).items())
        unset = " ".join(f"-u {name}" for name in unset)
        redirect = redirect.format(dir=d)
        run = f"sh -c 'echo $$ > {d}/pid; exec env {unset} {env_prefix} {program} {args} {redirect}'"
        script = (f"stty -a > {d}/before; echo BEFORE-THE-PROGRAM; {run}; "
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

    def history(self):
        """Everything the pane has shown, its scrollback included, empty rows at the end left out."""
        rows = [row.rstrip() for row in self.tmux("capture-pane", "-p", "-S", "-", "-t", "t").split("\n")]
        while rows and not rows[-1]:
            rows.pop()
        return rows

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

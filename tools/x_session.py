"""A private X server for window tests: Xvfb on a display number of its own,
the program started on it with a terminal-less standard input, its window
found, photographed, typed into and closed as a user would."""

import os
import re
import signal
import struct
import subprocess
import tempfile
import time

from Xlib import X, Xatom, display, protocol

import screen_cells

WINDOW_TITLE = "Untitled"


class XServer:
    def __init__(self, width=1600, height=1200, font_path=None):
        """font_path: the server's only fonts (Xvfb's "built-ins" has no font a
        message box can use)."""
        read_end, write_end = os.pipe()
        fonts = ["-fp", font_path] if font_path else []
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", *fonts],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as ready:
            while not number.endswith(b"\n"):
                byte = ready.read(1)
                if not byte:
                    raise RuntimeError("Xvfb did not start")
                number += byte
        self.name = f":{int(number)}"
        self.x = display.Display(self.name)

    def stop(self):
        self.x.close()
        self.process.terminate()
        self.process.wait(timeout=10)

    def env(self, name=None):
        env = dict(os.environ)
        env["DISPLAY"] = name or self.name
        return env

    # --- windows ---

    def top_level_windows(self):
        return self.x.screen().root.query_tree().children

    def title(self, window):
        for atom, kind in ((self.x.intern_atom("_NET_WM_NAME"), self.x.intern_atom("UTF8_STRING")),
                           (Xatom.WM_NAME, X.AnyPropertyType)):
            try:
                prop = window.get_full_property(atom, kind)
            except Exception:  # the window went away meanwhile
                return None
            if prop is not None and prop.value:
                value = prop.value
                return value.decode("utf-8") if isinstance(value, bytes) else value
        return None

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except Exception:
            return False

    def find_window(self, title, exclude=()):
        for window in self.top_level_windows():
            if window.id not in exclude and self.viewable(window) and self.title(window) == title:
                return window
        return None

    def wait_for_window(self, title, timeout=20, settle=0.3, exclude=()):
        """The window with this title once it has stayed mapped for `settle` s:
        SDL maps a first window and may replace it at once."""
        deadline = time.monotonic() + timeout
        seen, since = None, None
        while time.monotonic() < deadline:
            window = self.find_window(title, exclude)
            now = time.monotonic()
            if window is None or seen is None or window.id != seen.id:
                seen, since = window, now
            elif now - since >= settle:
                return window
            time.sleep(0.05)
        raise AssertionError(f"no window {title!r} stayed mapped within {timeout} s")

    def wait_until_gone(self, window, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if window.id not in [w.id for w in self.top_level_windows()]:
                return True
            time.sleep(0.02)
        return False

    def watch_for_its_end(self, window):
        """From now on the window's destruction is told apart from a new window
        that the server gives the same id (as it does to a box that follows)."""
        while self.x.pending_events():
            self.x.next_event()  # what came before has no bearing
        window.change_attributes(event_mask=X.StructureNotifyMask)
        self.x.sync()

    def wait_for_its_end(self, window, timeout=10):
        """After watch_for_its_end: True once the window has been destroyed."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.x.pending_events():
                event = self.x.next_event()
                if event.type == X.DestroyNotify and event.window.id == window.id:
                    return True
            time.sleep(0.02)
        return False

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        geometry = window.get_geometry()
        origin = window.translate_coords(self.x.screen().root, 0, 0)
        return -origin.x, -origin.y, geometry.width, geometry.height

    def screenshot(self, x, y, width, height):
        """The screen's pixels there, as (r, g, b) tuples row by row."""
        image = self.x.screen().root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        if len(data) != width * height * 4:
            raise RuntimeError("expected a 32-bit ZPixmap")
        return [((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)
                for (p,) in struct.iter_unpack("<I", data)]

    def palette_screenshot(self, x, y, width, height):
        """The screen's pixels there as palette indices, -1 for other colours."""
        image = self.x.screen().root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        index = {(r << 16) | (g << 8) | b: i for i, (r, g, b) in enumerate(screen_cells.PALETTE)}
        return [index.get(p & 0xFFFFFF, -1) for (p,) in struct.iter_unpack("<I", image.data)]

    def close_window(self, window):
        """What a window manager sends when the user clicks the close button."""
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.x.flush()

    # --- keyboard (real key presses through XTEST) ---

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env(), check=True, timeout=30)

    def key(self, *names):
        self.xdotool("key", "--delay", "30", *names)

    def type(self, text):
        self.xdotool("type", "--delay", "30", "--", text)

    def focus(self, window):
        """As a click on the window would: it takes the keyboard."""
        self.xdotool("windowfocus", "--sync", str(window.id))


class WindowProgram:
    """The program with its window on a server; standard input is /dev/null,
    a character device, so the window display is chosen."""

    def __init__(self, server, program, display_name=None):
        self.server = server
        self.process = subprocess.Popen([program], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=server.env(display_name))
        self.decoder = screen_cells.Decoder()
        try:
            self.window = server.wait_for_window(WINDOW_TITLE)
        except BaseException:
            self.kill()
            raise

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=10):
        """The exit status; fails if the program does not end in time."""
        return self.process.wait(timeout=timeout)

    def kill(self):
        if self.running():
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()

    def signal(self, number=signal.SIGTERM):
        self.process.send_signal(number)

    def picture(self):
        x, y, width, height = self.server.geometry(self.window)
        if (width, height) != (screen_cells.WIDTH, screen_cells.HEIGHT):
            raise AssertionError(f"client area is {width} x {height}")
        return self.server.screenshot(x, y, width, height)

    def screen(self):
        """(rows as text, cells, cursor) decoded from a screenshot."""
        cells, cursor = self.decoder.decode(screen_cells.palette_indices(self.picture()))
        return screen_cells.screen_rows(cells), cells, cursor

    def wait_for_screen(self, predicate, timeout=30):
        """The first decoded screen whose rows satisfy predicate."""
        deadline = time.monotonic() + timeout
        rows = None
        while time.monotonic() < deadline:
            rows, cells, cursor = self.screen()
            if predicate(rows):
                return rows, cells, cursor
            time.sleep(0.05)
        raise AssertionError("screen not reached; last seen:\n" + "\n".join(rows or []))

    def enter(self, values):
        """Types each value and Enter, as a user at the form would."""
        for value in values:
            self.server.type(value)
            self.server.key("Return")


def save_png(rgb_pixels, width, height, path):
    """For a look at a failing or documented screen."""
    import zlib
    raw = b"".join(b"\x00" + bytes(c for p in rgb_pixels[y * width:(y + 1) * width] for c in p)
                   for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def temporary_path(name):
    return os.path.join(tempfile.gettempdir(), name)


class ProtocolTrace:
    """xtrace between the program and the server: what the program draws as
    text (a message box's lines) can then be read from the requests it sends."""

    def __init__(self, server):
        self.path = temporary_path(f"fragtraj-xtrace-{os.getpid()}-{id(self)}.txt")
        for number in range(150 + os.getpid() % 100, 400):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            self.name = f":{number}"
            self.process = subprocess.Popen(
                ["xtrace", "-n", "-k", "-d", server.name, "-D", self.name, "-o", self.path],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if self._listening(number):
                return
            self.stop()
        raise RuntimeError("xtrace found no free display number")

    def _listening(self, number, timeout=5):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return True
            time.sleep(0.02)
        return False

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=10)
        socket = f"/tmp/.X11-unix/X{self.name[1:]}"
        if os.path.exists(socket):
            os.unlink(socket)  # xtrace leaves its socket behind

    def remove_log(self):
        if os.path.exists(self.path):
            os.unlink(self.path)

    TEXT_REQUEST = re.compile(
        r"^(\d+):<:[0-9a-f]+:\s*\d+: Request\(74\): PolyText8 drawable=(0x[0-9a-f]+) "
        r"gc=\S+ x=(-?\d+) y=(-?\d+) texts=\{delta=-?\d+ s='(.*)'\};$")

    def drawn_texts(self):
        """Per client connection that drew text: its lines from top to bottom,
        each a list of the separate pieces drawn on it from left to right."""
        pieces = {}
        with open(self.path, encoding="utf-8", errors="replace") as f:
            for line in f:
                match = self.TEXT_REQUEST.match(line.rstrip("\n"))
                if match:
                    connection, _, x, y, text = match.groups()
                    pieces.setdefault(connection, {}).setdefault(int(y), {})[int(x)] = text
        return [self._lines(rows) for _, rows in sorted(pieces.items())]

    @staticmethod
    def _lines(rows):
        lines = []
        for y in sorted(rows):
            runs = sorted(rows[y].items())
            steps = [b[0] - a[0] for a, b in zip(runs, runs[1:]) if len(a[1]) == 1]
            advance = min(steps) if steps else 0
            line, end = [], None
            for x, text in runs:
                if end is not None and x - end <= advance:  # next to the last piece
                    line[-1] += text
                else:
                    line.append(text)
                end = x + advance * len(text)
            lines.append(line)
        return lines

#!/usr/bin/python3
"""Every output a command writes, to every kind of target, as root and as an
unprivileged user: a regular file or a new name is replaced whole; a device,
a FIFO, a link to a device and a link to the process's own standard output
are written in place and stay what they were; "-" is standard output; a full
device is status 2 with the system's reason. The devices are nodes made in a
temporary folder, never the machine's own."""

import json
import os
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import unittest

import field_e2e

PROGRAM = None

CASE = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"
FIELD = {**field_e2e.FIELD, "fragments_flown": 60,
         "site": {"latitude": 52.1, "longitude": 13.6}}
UNPRIVILEGED = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]
NULL_DEVICE, FULL_DEVICE = os.makedev(1, 3), os.makedev(1, 7)


def routes(folder, description):
    """(name, the arguments with TARGET for the output under test): a side
    output's records go to a file of their own. FOLDER is the user's own."""
    case = ["--case", CASE]
    records = ["-o", os.path.join(folder, "records.csv")]
    out = ["--out", os.path.join(folder, "field-out"), "--quiet"]
    return [
        ("batch -o", lambda t: ["batch", *case, "-o", t]),
        ("table -o", lambda t: ["table", *case, "--every", "50", "-o", t]),
        ("solve -o", lambda t: ["solve", *case, "--range", "500", "--for", "angle", "-o", t]),
        ("maxrange -o", lambda t: ["maxrange", *case, "-o", t]),
        ("maxrange --curve", lambda t: ["maxrange", *case, *records, "--curve", t]),
        ("maxrange --envelope", lambda t: ["maxrange", *case, *records, "--envelope", t]),
        ("field --impacts", lambda t: ["field", description, *out, "--impacts", t]),
        ("field --impact-map", lambda t: ["field", description, *out, "--impact-map", t]),
    ]


def read_fifo_in_background(path):
    got = {}

    def read():
        with open(path, "rb") as f:
            got["bytes"] = f.read()
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    return reader, got


def release_fifo_reader(path, reader):
    """A run that never opened the FIFO leaves its reader waiting: open it once."""
    if reader.is_alive():
        os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
    reader.join(60)


class Targets(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        os.chmod(self.dir.name, 0o777)  # the unprivileged runs write here too
        with open(self.path("field.json"), "w") as f:
            json.dump(FIELD, f)
        os.chmod(self.path("field.json"), 0o644)
        self.users = [("root", [])] if os.geteuid() == 0 else [("this user", [])]
        if os.geteuid() == 0:
            self.users.append(("nobody", UNPRIVILEGED))

    def tearDown(self):
        self.dir.cleanup()

    def path(self, *names):
        return os.path.join(self.dir.name, *names)

    def run_program(self, prefix, args, stdout=subprocess.PIPE):
        return subprocess.run([*prefix, PROGRAM, *args], stdout=stdout, stderr=subprocess.PIPE, timeout=300)

    def own_folder(self):
        """A new folder, writable by everyone."""
        folder = tempfile.mkdtemp(dir=self.dir.name)
        os.chmod(folder, 0o777)
        return folder

    def fresh(self, name):
        """An empty place NAME in a folder of its own."""
        return os.path.join(self.own_folder(), name)

    def make_node(self, place, device):
        os.mknod(place, 0o666 | stat.S_IFCHR, device)
        os.chmod(place, 0o666)

    def assertDone(self, result, what):
        self.assertEqual(result.returncode, 0, f"{what}: {result.stderr!r}")

    def assertKind(self, place, test, what):
        self.assertTrue(test(os.lstat(place).st_mode), f"{what}: {place} changed kind")

    def reference(self, prefix, build):
        target = self.fresh("reference")
        result = self.run_program(prefix, build(target))
        self.assertDone(result, "the reference run")
        with open(target, "rb") as f:
            return f.read()

    def check_every_kind(self, user, prefix, route, build):
        expected = self.reference(prefix, build)
        self.assertTrue(expected, route)
        what = f"{route} as {user}"

        # A regular file that is there: replaced whole; a new name: made.
        for name, present in (("regular file", True), ("new name", False)):
            target = self.fresh("out")
            if present:
                with open(target, "w") as f:
                    f.write("old contents that must go\n" * 1000)
                os.chmod(target, 0o666)
            self.assertDone(self.run_program(prefix, build(target)), f"{what}, {name}")
            self.assertKind(target, stat.S_ISREG, f"{what}, {name}")
            with open(target, "rb") as f:
                self.assertEqual(f.read(), expected, f"{what}, {name}")
            self.assertEqual(os.listdir(os.path.dirname(target)), ["out"], f"{what}, {name}")

        # "-": standard output.
        result = self.run_program(prefix, build("-"))
        self.assertDone(result, f"{what}, -")
        self.assertEqual(result.stdout, expected, f"{what}, -")

        # A FIFO: its reader gets the bytes, and it stays a FIFO.
        fifo = self.fresh("fifo")
        os.mkfifo(fifo, 0o666)
        os.chmod(fifo, 0o666)
        reader, got = read_fifo_in_background(fifo)
        result = self.run_program(prefix, build(fifo))
        release_fifo_reader(fifo, reader)
        self.assertDone(result, f"{what}, FIFO")
        self.assertEqual(got.get("bytes"), expected, f"{what}, FIFO")
        self.assertKind(fifo, stat.S_ISFIFO, f"{what}, FIFO")

        # A link to this process's standard output, which is a file.
        link = self.fresh("mystdout")
        os.symlink("/proc/self/fd/1", link)
        captured = self.fresh("captured")
        with open(captured, "wb") as out:
            result = self.run_program(prefix, build(link), stdout=out)
        self.assertDone(result, f"{what}, link to /proc/self/fd/1")
        self.assertEqual(os.readlink(link), "/proc/self/fd/1", what)
        self.assertKind(captured, stat.S_ISREG, what)
        with open(captured, "rb") as f:
            self.assertEqual(f.read(), expected, f"{what}, link to /proc/self/fd/1")
        self.assertEqual(sorted(os.listdir(os.path.dirname(link))), ["mystdout"], what)

        if os.geteuid() != 0:
            return  # device nodes only root can make
        # A device node, and a link to one: written in place, never replaced.
        node = self.fresh("null")
        self.make_node(node, NULL_DEVICE)
        device_link = os.path.join(os.path.dirname(node), "link")
        os.symlink(node, device_link)
        for target, name in ((node, "device node"), (device_link, "link to a device")):
            self.assertDone(self.run_program(prefix, build(target)), f"{what}, {name}")
            self.assertKind(node, stat.S_ISCHR, f"{what}, {name}")
            self.assertEqual(os.lstat(node).st_rdev, NULL_DEVICE, f"{what}, {name}")
        self.assertEqual(os.readlink(device_link), node, what)
        self.assertEqual(sorted(os.listdir(os.path.dirname(node))), ["link", "null"], what)

    def test_every_output_to_every_kind_of_target(self):
        for user, prefix in self.users:
            for route, build in routes(self.own_folder(), self.path("field.json")):
                with self.subTest(user=user, route=route):
                    self.check_every_kind(user, prefix, route, build)

    def test_a_full_device_is_status_2_with_its_reason_and_stays_a_device(self):
        if os.geteuid() != 0:
            self.skipTest("device nodes need root")
        full = self.path("full")
        self.make_node(full, FULL_DEVICE)
        for user, prefix in self.users:
            for route, build in routes(self.own_folder(), self.path("field.json")):
                with self.subTest(user=user, route=route):
                    result = self.run_program(prefix, build(full))
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertRegex(result.stderr.decode(),
                                     r"^fragtraj \S+: cannot write .*full: No space left on device\n$")
                    self.assertKind(full, stat.S_ISCHR, route)
                    self.assertEqual(os.lstat(full).st_rdev, FULL_DEVICE)

    def test_a_socket_is_never_replaced_and_its_refusal_is_one_line(self):
        place = self.path("sock")
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as listening:
            listening.bind(place)
            result = self.run_program([], ["batch", "--case", CASE, "-o", place])
            self.assertEqual(result.returncode, 2)
            self.assertRegex(result.stderr.decode(),
                             r"^fragtraj batch: cannot write .*sock: No such device or address\n$")
            self.assertKind(place, stat.S_ISSOCK, "socket")

    def test_a_folder_as_the_target_is_refused_in_one_line(self):
        result = self.run_program([], ["batch", "--case", CASE, "-o", self.dir.name])
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)

    def test_standard_output_redirected_to_a_side_output_is_refused(self):
        """maxrange --curve X > X would rename the curve over the records."""
        target = self.path("both.csv")
        with open(target, "wb") as out:
            result = self.run_program([], ["maxrange", "--case", CASE, "--curve", target], stdout=out)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertRegex(result.stderr.decode(), r"^fragtraj maxrange: --curve: expected a file apart from "
                                                 r"standard output, not .*both\.csv\n$")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()

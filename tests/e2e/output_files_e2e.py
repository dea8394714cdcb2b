#!/usr/bin/python3
"""Options and output files through the real executable: every refused option
is one line "fragtraj CMD: --option: expected ..., not ..." with status 2; an
output that names an input or another output is refused before anything runs;
every output file is replaced whole or not at all, whether the run is killed,
the disk is full or two runs write one folder; a link planted at any name the
program chooses is never followed."""

import glob
import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest

import field_e2e

PROGRAM = None

STANDARD = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"
REFUSED = "0 0 45 800 15 21 760 .5 1 x 7800 0 0 1"
HEADER = ("launch_x,launch_y,angle,speed,air_temperature,propellant_temperature,pressure,"
          "humidity,form_coefficient,mass,density,range_wind,cross_wind,step")

# The field end-to-end tests' description, fewer fragments: a run takes moments.
FIELD = {**field_e2e.FIELD, "fragments_flown": 200}
DEADLINE_SECONDS = 120


def run(*args, cwd=None):
    return subprocess.run([PROGRAM, *args], capture_output=True, timeout=600, cwd=cwd)


def wait_for(condition, what):
    """Until CONDITION() holds: a state of the run, looked at every 10 ms."""
    deadline = time.monotonic() + DEADLINE_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"never saw {what}")
        time.sleep(0.01)


def temporaries(target):
    return glob.glob(glob.escape(target) + ".partial-*")


def temporary_has_grown(target):
    return any(os.path.getsize(t) > 0 for t in temporaries(target) if os.path.exists(t))


class Files(field_e2e.InFolder):

    def cases(self, count, name="cases.csv", case=STANDARD):
        row = ",".join(case.split()) + "\n"
        return self.write(name, HEADER + "\n" + row * count)

    def description(self, name="field.json", **changes):
        return self.write(name, json.dumps({**FIELD, **changes}))

    def assertRefusedInOneLine(self, result, pattern):
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(result.stdout, b"")
        self.assertRegex(result.stderr.decode(), "^" + pattern + "\n$")


class RefusedOptions(Files):
    def test_every_refused_option_is_one_line_in_one_shape(self):
        field = self.description()
        self.write("a-file", "x")
        os.symlink(self.path("nowhere"), self.path("dangling"))
        cases = ["--case", STANDARD]
        RANGE = "a distance in m (a finite number, not negative)"
        missing_folder = f"a file in a folder that exists ({self.path('missing')}: No such file or directory)"
        table = [
            (["maxrange", "--angles", "90:0", *cases], "--angles", "FROM:TO in degrees with FROM <= TO", "90:0"),
            (["maxrange", "--angles", "0:361", *cases], "--angles", "FROM:TO in degrees with TO at most 360 above FROM", "0:361"),
            (["maxrange", "--angles", "zero:90", *cases], "--angles", "FROM:TO in degrees", "zero:90"),
            (["maxrange", "--grid", "mass=1:2", *cases], "--grid", "NAME=FROM:TO:COUNT[:log]", "mass=1:2"),
            (["maxrange", "--grid", "weight=1:2:3", *cases], "--grid",
             "NAME=FROM:TO:COUNT[:log] with NAME an entry's name", "weight=1:2:3"),
            (["maxrange", "--grid", "mass=0:1:3:log", *cases], "--grid",
             "NAME=FROM:TO:COUNT[:log] with FROM and TO above 0 for a log grid", "mass=0:1:3:log"),
            (["maxrange", "--grid", "angle=0:90:10", *cases], "--grid",
             "a grid over entries other than the angle (maxrange chooses it)", "angle=0:90:10"),
            (["maxrange", "--grid", "mass=1:2:100000", "--grid", "speed=1:2:100000", *cases], "--grid",
             "at most 10^9 grid points per case", "10000000000"),
            (["maxrange", "--tolerance", "0", *cases], "--tolerance", "a number above 0", "0"),
            (["maxrange", "--bin", "-1", *cases], "--bin", "a number above 0", "-1"),
            (["batch", "--converge", "0", *cases], "--converge", "a number above 0", "0"),
            (["solve", "--for", "mass", "--range", "9", "--converge", "nan", *cases], "--converge",
             "a number above 0", "nan"),
            (["solve", "--for", "speed", "--range", "600", "--bracket", "900:700", *cases], "--bracket",
             "LO:HI with LO < HI", "900:700"),
            (["solve", "--for", "speed", "--range", "inf", *cases], "--range", RANGE, "inf"),
            (["solve", "--for", "speed", "--range", "far", *cases], "--range", RANGE, "far"),
            (["solve", "--for", "speed", "--range", "-1", *cases], "--range", RANGE, "-1"),
            (["solve", "--for", "density", "--range", "600", *cases], "--for",
             "speed, angle, form_coefficient or mass", "density"),
            (["field", field, "--shard", "0/4"], "--shard", "I/N with 1 <= I <= N <= 1000000", "0/4"),
            (["field", field, "--shard", "5/4"], "--shard", "I/N with 1 <= I <= N <= 1000000", "5/4"),
            (["field", field, "--threads", "0"], "--threads", "a whole number from 1 to 999999999", "0"),
            (["batch", "--threads", "1e3", *cases], "--threads", "a whole number from 1 to 999999999", "1e3"),
            (["table", "--every", "0", *cases], "--every", "a whole number from 1 to 999999999", "0"),
            (["batch", "--format", "xml", *cases], "--format", "csv, jsonl or text", "xml"),
            (["table", "--format", "text", *cases], "--format", "csv or jsonl", "text"),
            (["batch", "--input", "xml", *cases], "--input", "auto, csv or jsonl", "xml"),
            (["batch", "--on-fault", "maybe", *cases], "--on-fault", "continue or stop", "maybe"),
            (["solve", "--for", "speed", *cases], "--range", "a value", "nothing"),
            (["maxrange", *cases, "--threads"], "--threads", "a value", "nothing"),
            (["batch", "--case", "0 0 45"], "--case", "fourteen texts apart by blanks (the entries in the form's order)",
             "0 0 45"),
            (["batch", "--set", "weight=1", *cases], "--set",
             "NAME=TEXT with NAME one of the fourteen entry names", "weight=1"),
            (["batch", "--set", "mass=heavy", *cases], "--set", "NAME=TEXT with TEXT a number the form takes",
             "mass=heavy"),
            (["batch", "-o", self.path("missing", "out.csv"), *cases], "--output",
             missing_folder, self.path("missing", "out.csv")),
            (["solve", "--for", "mass", "--range", "9", "-o", self.path("a-file", "out.csv"), *cases],
             "--output", f"a file in a folder that exists ({self.path('a-file')}: not a folder)",
             self.path("a-file", "out.csv")),
            (["table", "--output", self.dir.name, *cases], "--output", "a file rather than a folder",
             self.dir.name),
            (["maxrange", "--curve", self.path("missing", "c.csv"), *cases], "--curve",
             missing_folder, self.path("missing", "c.csv")),
            (["field", field, "--impacts", self.path("missing", "i.csv")], "--impacts",
             missing_folder, self.path("missing", "i.csv")),
            (["field", field, "--out", self.path("a-file")], "--out",
             "a folder, or a name for a new one (this is not a folder)", self.path("a-file")),
            (["field-merge", field, "--out", self.path("dangling")], "--out",
             "a folder, or a name for a new one (this is a link to nothing)", self.path("dangling")),
        ]
        for args, option, expected, given in table:
            with self.subTest(" ".join(args)):
                pattern = re.escape(f"fragtraj {args[0]}: {option}: expected {expected}, not {given}")
                self.assertRefusedInOneLine(run(*args), pattern)
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["a-file", "dangling", "field.json"])

    def test_refusals_keep_their_status_when_standard_output_closes(self):
        cases = ["--case", REFUSED] + ["--case", STANDARD] * 3000
        process = subprocess.Popen([PROGRAM, "table", *cases], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        process.stdout.readline()
        process.stdout.close()
        self.assertEqual(process.wait(timeout=600), 1)
        errors = process.stderr.read().decode()
        process.stderr.close()
        self.assertEqual(errors.count("\n"), 1, errors)
        self.assertIn("mass", errors)


class SharedFiles(Files):
    def test_an_output_naming_an_input_or_another_output_is_refused_before_anything_runs(self):
        field = self.description()
        cases = self.cases(2)
        os.symlink(cases, self.path("link.csv"))
        partial = self.write("out/summary.json", "a partial")
        table = [
            (["field", field, "--impacts", field], "--impacts", "the description", field),
            (["field", field, "--impacts", self.path("out", "summary.json"), "--out", self.path("out")],
             "--out", "--impacts' file", self.path("out", "summary.json")),
            (["field", field, "--out", self.path("out"), "--shard", "1/2",
              "--impacts", self.path("out", "part-1-of-2.json")], "--out", "--impacts' file",
             self.path("out", "part-1-of-2.json")),
            (["field", self.path("out", "rings.csv"), "--out", self.path("out")], "--out",
             "the description", self.path("out", "rings.csv")),
            (["field-merge", partial, "--out", self.path("out")], "--out",
             "the partial " + partial, self.path("out", "summary.json")),
            (["maxrange", "--case", STANDARD, "--curve", self.path("x.csv"), "--envelope", self.path("x.csv")],
             "--envelope", "--curve's file", self.path("x.csv")),
            (["maxrange", cases, "-o", self.path("m.csv"), "--envelope", self.path("m.csv")],
             "--envelope", "--output's file", self.path("m.csv")),
            (["maxrange", cases, "--curve", cases], "--curve", "the case file", cases),
            (["batch", cases, "-o", cases], "--output", "the case file", cases),
            (["solve", "--for", "speed", "--range", "600", self.path("link.csv"), "-o", cases], "--output",
             "the case file", cases),
        ]
        before = {name: self.read(name) for name in ("field.json", "cases.csv", "out/summary.json")}
        for args, option, other, given in table:
            with self.subTest(" ".join(args)):
                pattern = (f"fragtraj {args[0]}: {re.escape(option)}: expected a file apart from "
                           f"{re.escape(other)}, not {re.escape(given)}")
                self.assertRefusedInOneLine(run(*args), pattern)
        self.assertEqual({name: self.read(name) for name in before}, before)
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["summary.json"])


class KilledRuns(Files):
    """Each output, killed while its temporary file grows, keeps the previous file."""

    def runs(self):
        big_field = self.description("big.json", fragments_flown=2_000_000)
        cases = self.cases(20_000, case=STANDARD[:-1] + "10")  # a coarse step: records come quickly
        some = self.cases(5_000, "some.csv")
        return [
            ("batch -o", ["batch", cases, "--threads", "1", "-o", self.path("out.csv")],
             self.path("out.csv"), [self.path("out.csv")]),
            ("table -o", ["table", some, "--threads", "1", "--output", self.path("out.csv")],
             self.path("out.csv"), [self.path("out.csv")]),
            ("maxrange -o --curve --envelope",
             ["maxrange", cases, "--threads", "1", "-o", self.path("m.csv"), "--curve", self.path("c.csv"),
              "--envelope", self.path("e.csv")],
             self.path("c.csv"), [self.path("m.csv"), self.path("c.csv"), self.path("e.csv")]),
            ("solve -o", ["solve", "--for", "speed", "--range", "500", cases, "--threads", "1",
                          "-o", self.path("s.csv")], self.path("s.csv"), [self.path("s.csv")]),
            ("field --impacts and the pair",
             ["field", big_field, "--threads", "1", "--quiet", "--impacts", self.path("i.csv"),
              "--out", self.path("out")],
             self.path("i.csv"), [self.path("i.csv"), self.path("out", "summary.json"),
                                  self.path("out", "rings.csv")]),
            ("field --shard", ["field", big_field, "--threads", "1", "--quiet", "--shard", "1/2",
                               "--impacts", self.path("i.csv"), "--out", self.path("out")],
             self.path("i.csv"), [self.path("i.csv"), self.path("out", "part-1-of-2.json")]),
        ]

    def test_killed_half_way_leaves_the_previous_file(self):
        for name, args, growing, targets in self.runs():
            for kill in (signal.SIGKILL, signal.SIGTERM):
                with self.subTest(name, signal=kill.name):
                    for target in targets:
                        self.write(os.path.relpath(target, self.dir.name), "previous\n")
                    process = subprocess.Popen([PROGRAM, *args], stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
                    try:
                        wait_for(lambda: temporary_has_grown(growing), f"{growing}'s temporary file grow")
                    finally:
                        process.send_signal(kill)
                        process.wait(timeout=600)
                    self.assertEqual(process.returncode, -kill)
                    for target in targets:
                        self.assertEqual(self.read(os.path.relpath(target, self.dir.name)), b"previous\n")
                        left = temporaries(target)
                        # A handled signal removes the temporary files; nothing can after SIGKILL.
                        if kill == signal.SIGTERM:
                            self.assertEqual(left, [])
                        for temporary in left:
                            os.unlink(temporary)

    def test_a_complete_run_replaces_the_file_and_leaves_nothing_else(self):
        cases = self.cases(3)
        self.write("out.csv", "previous\n")
        expected = run("maxrange", cases).stdout
        result = run("maxrange", cases, "-o", self.path("out.csv"), "--curve", self.path("c.csv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(self.read("out.csv"), expected)
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["c.csv", "cases.csv", "out.csv"])
        self.assertEqual(os.stat(self.path("out.csv")).st_mode & 0o777, 0o666 & ~current_umask())
        # - is standard output.
        self.assertEqual(run("maxrange", cases, "-o", "-").stdout, expected)


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


class FullDisk(Files):
    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("mounting a small tmpfs needs root")
        self.disk = self.path("disk")
        os.mkdir(self.disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", self.disk],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest(f"no tmpfs could be mounted: {mounted.stderr.decode().strip()}")

    def tearDown(self):
        subprocess.run(["umount", self.disk], check=False)
        super().tearDown()

    def fill_disk(self):
        fd = os.open(os.path.join(self.disk, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fd, b"x" * 4096) > 0:
                pass
        except OSError:
            pass  # full
        finally:
            os.close(fd)

    def test_a_full_disk_is_status_2_with_the_reason_and_no_partial_file(self):
        field = self.description()
        cases = self.cases(2_000)
        on_disk = lambda name: os.path.join(self.disk, name)
        table = [
            ("batch", ["batch", cases, "-o", on_disk("out.csv")], on_disk("out.csv")),
            ("maxrange", ["maxrange", cases, "--curve", on_disk("c.csv"), "-o", os.devnull],
             on_disk("c.csv")),
            ("field", ["field", field, "--impacts", on_disk("i.csv"), "--out", self.path("out")],
             on_disk("i.csv")),
            ("field", ["field", field, "--out", self.disk], on_disk("rings.csv")),
            ("field", ["field", field, "--shard", "1/1", "--out", self.disk], on_disk("part-1-of-1.json")),
        ]
        for command, args, failing in table:
            with self.subTest(" ".join(args)):
                self.write(os.path.join("disk", "previous.csv"), "previous\n")
                self.fill_disk()
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode(),
                                 f"fragtraj {command}: cannot write {failing}: No space left on device\n")
                self.assertEqual(sorted(os.listdir(self.disk)), ["filler", "previous.csv"])
                self.assertEqual(self.read("disk", "previous.csv"), b"previous\n")
                os.unlink(on_disk("filler"))


class OneFolderTwoRuns(Files):
    def test_two_runs_into_one_folder_leave_one_runs_whole_pair(self):
        descriptions = [self.description(f"field-{seed}.json", seed=seed) for seed in (1, 2)]
        pairs = []
        for i, description in enumerate(descriptions):
            result = run("field", description, "--quiet", "--threads", "1", "--out", self.path(f"alone-{i}"))
            self.assertEqual(result.returncode, 0, result.stderr)
            pairs.append((self.read(f"alone-{i}", "summary.json"), self.read(f"alone-{i}", "rings.csv")))
        self.assertNotEqual(pairs[0][1], pairs[1][1])
        shared = self.path("shared")
        for trial in range(100):
            processes = [subprocess.Popen([PROGRAM, "field", d, "--quiet", "--threads", "1", "--out", shared],
                                          stderr=subprocess.PIPE) for d in descriptions]
            for process in processes:
                _, errors = process.communicate(timeout=600)
                self.assertEqual(process.returncode, 0, errors)
            pair = (self.read("shared", "summary.json"), self.read("shared", "rings.csv"))
            self.assertIn(pair, pairs, f"trial {trial}: halves of two runs")
            self.assertEqual(sorted(os.listdir(shared)), ["rings.csv", "summary.json"])


class PlantedLinks(Files):
    def test_a_link_at_any_name_an_output_takes_is_replaced_never_followed(self):
        field = self.description()
        victim = self.write("victim", "victim\n")
        cases = self.cases(2)
        parts = self.path("parts")
        os.mkdir(parts)
        self.assertEqual(run("field", field, "--shard", "1/1", "--out", parts).returncode, 0)
        runs = [
            (["field", field, "--out", self.path("out")],
             ["out/summary.json", "out/rings.csv", "out/summary.json.partial-write",
              "out/rings.csv.partial-write"]),
            (["field", field, "--shard", "1/2", "--out", self.path("out")], ["out/part-1-of-2.json"]),
            (["field-merge", os.path.join(parts, "part-1-of-1.json"), "--out", self.path("out")],
             ["out/summary.json", "out/rings.csv"]),
            (["field", field, "--impacts", self.path("i.csv"), "--out", self.path("out")], ["i.csv"]),
            (["batch", cases, "-o", self.path("out.csv")], ["out.csv"]),
            (["maxrange", cases, "--curve", self.path("c.csv"), "--envelope", self.path("e.csv")],
             ["c.csv", "e.csv"]),
        ]
        os.mkdir(self.path("out"))
        for args, names in runs:
            with self.subTest(" ".join(args)):
                for name in names:
                    os.symlink(victim, self.path(name))
                result = run(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.read("victim"), b"victim\n")
                for name in names:
                    if not name.endswith(".partial-write"):
                        self.assertFalse(os.path.islink(self.path(name)), name)
                    os.unlink(self.path(name))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

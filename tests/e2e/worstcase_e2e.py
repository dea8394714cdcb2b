#!/usr/bin/python3
"""fragtraj maxrange and fragtraj solve through the real program: the result
at the best angle (or the value solved for) is batch's record for a case with
that entry, the output does not depend on the threads, and bad options are
usage errors."""

import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None

STEEL = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"
ENTRY_NAMES = ["launch_x", "launch_y", "angle", "speed", "air_temperature",
               "propellant_temperature", "pressure", "humidity", "form_coefficient", "mass",
               "density", "range_wind", "cross_wind", "step"]
RESULT_NAMES = ["range", "y_at_range", "departure_angle", "time_of_flight", "terminal_speed",
                "terminal_angle", "deflection", "vertex_x", "vertex_y", "ballistic_coefficient",
                "steps", "status", "faults"]

# Typical fragments and sites, one line each: id, then the fourteen entries.
CASES = [
    ("steel 10 g", STEEL),
    ("vacuum 100 m/s", "0 0 45 100 15 21 760 .5 0 .01 7800 0 0 1"),
    ("from 10 m up", "0 10 45 100 15 21 760 .5 0 .01 7800 0 0 1"),
    ("tail wind, hot day", "0 0 30 600 35 30 740 .8 1.2 .05 7800 8 -3 .5"),
    ("head wind, light", "5 2 60 400 -10 -20 770 .2 2 .002 2700 -12 4 1"),
]


def run(*args, stdin=None):
    return subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, timeout=600)


def case_file(directory, cases):
    path = os.path.join(directory, "cases.csv")
    with open(path, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["id"] + ENTRY_NAMES)
        for name, entries in cases:
            writer.writerow([name] + entries.split())
    return path


def records(text):
    return list(csv.DictReader(io.StringIO(text)))


class MaxRange(unittest.TestCase):
    def test_the_best_angle_result_is_batch_at_that_angle(self):
        with tempfile.TemporaryDirectory() as directory:
            result = run("maxrange", case_file(directory, CASES))
            self.assertEqual(result.returncode, 0, result.stderr)
            found = records(result.stdout.decode())
            self.assertEqual([r["id"] for r in found], [name for name, _ in CASES])
            # The same cases with the best angle typed in.
            at_best = [(r["id"], " ".join(r[n] if n != "angle" else r["best_angle"]
                                          for n in ENTRY_NAMES)) for r in found]
            batch = run("batch", case_file(directory, at_best))
            self.assertEqual(batch.returncode, 0, batch.stderr)
            for best, again in zip(found, records(batch.stdout.decode())):
                with self.subTest(best["id"]):
                    self.assertEqual(best["status"], "landed")
                    self.assertEqual(best["max_range"], best["range"])
                    self.assertEqual({n: best[n] for n in RESULT_NAMES},
                                     {n: again[n] for n in RESULT_NAMES})
                    self.assertGreater(int(best["runs"]), 91)

    def test_jsonl_report_rows_are_batch_rows(self):
        result = run("maxrange", "--format", "jsonl", "--case", STEEL)
        self.assertEqual(result.returncode, 0, result.stderr)
        best = json.loads(result.stdout)
        self.assertLess(best["best_angle"], 45)
        self.assertAlmostEqual(best["max_range"], 717.6, delta=0.05)
        entries = STEEL.split()
        entries[2] = repr(best["best_angle"])
        batch = json.loads(run("batch", "--format", "jsonl", "--case", " ".join(entries)).stdout)
        self.assertEqual(best["report"], batch["report"])
        self.assertEqual(best["report"][0], "Horizontal Range [m]     =  717.63")

    def test_output_and_files_do_not_depend_on_the_threads(self):
        with tempfile.TemporaryDirectory() as directory:
            cases = case_file(directory, CASES)
            outputs = []
            for threads in ("1", "3", "8", "999999999"):  # the last: the cores there are
                curve = os.path.join(directory, "curve" + threads)
                envelope = os.path.join(directory, "envelope" + threads)
                result = run("maxrange", cases, "--threads", threads, "--grid",
                             "mass=0.001:0.1:3:log", "--grid", "speed=200:400:2",
                             "--curve", curve, "--envelope", envelope, "--bin", "5")
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(curve, "rb") as c, open(envelope, "rb") as e:
                    outputs.append((result.stdout, c.read(), e.read()))
            for other in outputs[1:]:
                self.assertEqual(outputs[0], other)
            main = records(outputs[0][0].decode())
            self.assertEqual(len(main), len(CASES) * 6)
            self.assertEqual([(r["mass"], r["speed"]) for r in main[:6]],
                             [("0.001", "200"), ("0.001", "400"), ("0.010000001", "200"),
                              ("0.010000001", "400"), ("0.1", "200"), ("0.1", "400")])
            curve = records(outputs[0][1].decode())
            self.assertEqual(len(curve), len(main) * 91)
            self.assertEqual({r["record"] for r in curve}, {str(i) for i in range(1, len(main) + 1)})
            envelope = records(outputs[0][2].decode())
            self.assertEqual(envelope[0]["id"], CASES[0][0])
            self.assertEqual(float(envelope[1]["from"]) - float(envelope[0]["from"]), 5)

    def test_the_envelope_ends_at_the_ground(self):
        # Its rows once went on past the range with negative heights (1,718,719,-1.2630856).
        with tempfile.TemporaryDirectory() as directory:
            envelope = os.path.join(directory, "envelope.csv")
            best = records(run("maxrange", "--case", STEEL, "--envelope", envelope).stdout.decode())[0]
            with open(envelope) as f:
                rows = records(f.read())
            self.assertTrue(all(float(row["height"]) >= 0 for row in rows))
            self.assertLessEqual(float(rows[-1]["from"]), float(best["max_range"]))

    def test_every_grid_record_reruns_in_batch_from_its_entry_texts(self):
        # Small masses and a nine-digit speed: their shortest decimals
        # ("1e-05", "10.0000105") are texts the form's checker refuses.
        with tempfile.TemporaryDirectory() as directory:
            # From 20 m up, so that throws this slow come down past 10 m.
            high = STEEL.replace("0 0 45", "0 20 45", 1)
            result = run("maxrange", "--case", high, "--grid", "mass=0.00001:0.0001:3:log",
                         "--grid", "speed=10:10.000021:3")
            self.assertEqual(result.returncode, 0, result.stderr)
            found = records(result.stdout.decode())
            self.assertEqual(len(found), 9)
            self.assertEqual(sorted({r["mass"] for r in found}), ["1E-4", "1E-5", "3.1622774E-5"])
            self.assertEqual([r["speed"] for r in found[:3]], ["10", "100000105E-7", "10.000021"])
            at_best = [(r["mass"] + " " + r["speed"],
                        " ".join(r[n] if n != "angle" else r["best_angle"] for n in ENTRY_NAMES))
                       for r in found]
            batch = run("batch", case_file(directory, at_best))
            self.assertEqual(batch.returncode, 0, batch.stderr)
            for best, again in zip(found, records(batch.stdout.decode()), strict=True):
                with self.subTest(mass=best["mass"], speed=best["speed"]):
                    self.assertEqual(again["status"], "landed")
                    self.assertEqual({n: best[n] for n in ENTRY_NAMES if n != "angle"},
                                     {n: again[n] for n in ENTRY_NAMES if n != "angle"})
                    self.assertEqual({n: best[n] for n in RESULT_NAMES},
                                     {n: again[n] for n in RESULT_NAMES})

    def test_a_refused_case_is_reported_and_the_others_go_on(self):
        with tempfile.TemporaryDirectory() as directory:
            cases = [CASES[0], ("bad mass", STEEL.replace(".01", "10g")), CASES[1]]
            result = run("maxrange", case_file(directory, cases))
            self.assertEqual(result.returncode, 1)
            rows = records(result.stdout.decode())
            self.assertEqual([r["status"] for r in rows], ["landed", "refused", "landed"])
            self.assertEqual(rows[1]["best_angle"], "")
            self.assertIn('"10g"', result.stderr.decode())

    def test_no_landing_is_a_status_not_a_number(self):
        result = run("maxrange", "--case", STEEL, "--set", "speed=0")
        self.assertEqual(result.returncode, 1)
        row = records(result.stdout.decode())[0]
        self.assertEqual((row["best_angle"], row["max_range"], row["status"]), ("", "", "no_landing"))


class Solve(unittest.TestCase):
    def test_the_value_found_is_batch_at_that_value(self):
        table = [("speed", "600", 1), ("form_coefficient", "650", 1), ("mass", "500", 1),
                 ("angle", "600", 2)]
        for unknown, target, paths in table:
            with self.subTest(unknown):
                result = run("solve", "--for", unknown, "--range", target, "--case", STEEL)
                self.assertEqual(result.returncode, 0, result.stderr)
                rows = records(result.stdout.decode())
                self.assertEqual(len(rows), paths)
                for row in rows:
                    self.assertEqual(row["solution"], "solved")
                    self.assertAlmostEqual(float(row["range"]), float(target), delta=0.01)
                    entries = [row[n] if n != unknown else row["value"] for n in ENTRY_NAMES]
                    again = records(run("batch", "--case", " ".join(entries)).stdout.decode())[0]
                    self.assertEqual({n: row[n] for n in RESULT_NAMES},
                                     {n: again[n] for n in RESULT_NAMES})
                if paths == 2:
                    self.assertEqual([r["path"] for r in rows], ["low", "high"])

    def test_out_of_reach_names_the_limit_and_gives_no_value(self):
        result = run("solve", "--for", "angle", "--range", "800", "--case", STEEL)
        self.assertEqual(result.returncode, 1)
        for row in records(result.stdout.decode()):
            self.assertEqual(row["solution"], "out_of_reach")
            self.assertEqual(row["value"], "")
            self.assertEqual(row["range"], "")
            self.assertEqual(row["limit_range"], "717.63")


class Usage(unittest.TestCase):
    def test_bad_options_are_usage_errors(self):
        table = [
            ("maxrange", "--angles", "90:0"),
            ("maxrange", "--angles", "zero:90"),
            ("maxrange", "--grid", "angle=0:90:10"),
            ("maxrange", "--grid", "weight=1:2:3"),
            ("maxrange", "--grid", "mass=1:2:100000", "--grid", "speed=1:2:100000"),
            ("maxrange", "--grid", "mass=1:2:3", "--grid", "mass=3:4:2"),
            ("maxrange", "--tolerance", "0"),
            ("maxrange", "--curve", "/nonexistent-folder/curve.csv"),
            ("solve", "--range", "600"),
            ("solve", "--for", "density", "--range", "600"),
            ("solve", "--for", "speed"),
            ("solve", "--for", "speed", "--range", "600", "--bracket", "900:700"),
            ("solve", "--for", "speed", "--range", "inf"),
            ("solve", "--for", "speed", "--range", "-1"),
        ]
        for args in table:
            with self.subTest(" ".join(args)):
                result = run(*args, "--case", STEEL)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)

    def test_help_lists_the_options(self):
        for command, options in [("maxrange", ["--angles", "--tolerance", "--curve", "--envelope",
                                               "--bin", "--grid", "--threads"]),
                                 ("solve", ["--range", "--for", "--bracket", "--tolerance"])]:
            result = run(command, "--help")
            self.assertEqual(result.returncode, 0)
            for option in options:
                self.assertIn(option.encode(), result.stdout, command)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()

#!/usr/bin/python3
"""maxrange and solve on the accurate flight through the real program: the
greatest range of a vacuum throw from the ground and from a height against
its closed form, the vacuum envelope against the parabola of safety, solve
inverting batch, and a flight column choosing each case's flight."""

import csv
import io
import json
import math
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
G = 9.80665
ENTRY = {"angle": 2, "speed": 3, "form_coefficient": 8, "mass": 9}  # their places in a case


def run(*args, input=None):
    done = subprocess.run([PROGRAM, *args], capture_output=True, text=True, input=input, timeout=600)
    return done.returncode, done.stdout, done.stderr


def case(y=0, angle=45, speed=300, form=1, range_wind=0, cross_wind=0, mass=0.01):
    return " ".join(str(v) for v in [0, y, angle, speed, 15, 21, 760, 0.5, form, mass, 7800,
                                     range_wind, cross_wind, 1])


def jsonl(command, *args, status=0):
    got, out, err = run(command, "--quiet", "--format", "jsonl", *args)
    assert got == status, err
    return [json.loads(line) for line in out.splitlines()]


def relative(a, b):
    return abs(a - b) / abs(b)


class GreatestRange(unittest.TestCase):
    def test_vacuum_throws_reach_the_closed_form_optimum(self):
        # From a height h the best angle is atan(v / sqrt(v^2 + 2gh)) and the
        # range (v/g) sqrt(v^2 + 2gh): 45 degrees and v^2/g from the ground.
        for height, speed in [(0, 100), (0, 700), (10, 100), (100, 50), (1000, 300)]:
            with self.subTest(height=height, speed=speed):
                [r] = jsonl("maxrange", "--flight", "accurate", "--tolerance", "1e-6",
                            "--case", case(y=height, speed=speed, form=0))
                root = math.sqrt(speed ** 2 + 2 * G * height)
                best = math.degrees(math.atan(speed / root))
                self.assertEqual((r["flight"], r["check"], r["status"]), ("accurate", "ok", "landed"))
                self.assertLessEqual(relative(r["max_range"], speed / G * root), 1e-9)
                self.assertEqual(r["range"], r["max_range"])
                # The range is flat at its top: the angle is known far less finely than the range.
                self.assertLess(abs(r["best_angle"] - best), 1e-4)

    def test_the_best_angle_in_air_beats_its_neighbours_and_the_calculator_agrees(self):
        c = case(speed=800)
        [best] = jsonl("maxrange", "--flight", "accurate", "--case", c)
        around = [f'{best["best_angle"] + d:.6f}' for d in (-0.05, 0.05)]
        ranges = jsonl("batch", "--flight", "accurate",
                       *[a for angle in around for a in ("--case", case(angle=angle, speed=800))])
        self.assertTrue(all(r["range"] < best["max_range"] for r in ranges), ranges)
        [calculator] = jsonl("maxrange", "--case", c)
        self.assertEqual(calculator["flight"], "calculator")
        self.assertLess(relative(calculator["max_range"], best["max_range"]), 1e-2)

    def test_the_vacuum_envelope_is_the_parabola_of_safety(self):
        # Every parabola from the origin at speed v lies under
        # y = v^2/(2g) - g x^2/(2 v^2), and touches it once.
        speed, width = 60.0, 2.0
        with tempfile.TemporaryDirectory() as folder:
            path = folder + "/envelope.csv"
            status, out, err = run("maxrange", "--quiet", "--flight", "accurate", "--envelope", path,
                                   "--bin", str(width), "--case", case(speed=speed, form=0))
            self.assertEqual(status, 0, err)
            with open(path) as f:
                bins = list(csv.DictReader(f))
        top = speed ** 2 / (2 * G)
        reach = speed ** 2 / G
        self.assertAlmostEqual(float(bins[-1]["to"]), math.ceil(reach / width) * width)
        for b in bins:
            near = float(b["from"])
            safety = max(0.0, top - G * near ** 2 / (2 * speed ** 2))
            self.assertLessEqual(float(b["height"]), safety + 1e-4, b)
            self.assertGreaterEqual(float(b["height"]), safety - 1e-3 * top, b)


class DragTable(unittest.TestCase):
    def test_the_searches_fly_the_drag_table_and_name_it(self):
        with tempfile.TemporaryDirectory() as folder:
            ones, steep = folder + "/ones.csv", folder + "/steep.csv"
            with open(ones, "w") as f:
                f.write("mach,factor\n0,1\n5,1\n")
            with open(steep, "w") as f:
                f.write("mach,factor\n0,1\n0.8,1\n1.2,2\n5,2\n")
            c = case(speed=800)
            for command, extra, key in (("maxrange", [], "max_range"),
                                        ("solve", ["--for", "speed", "--range", "600"], "value")):
                with self.subTest(command=command):
                    [plain] = jsonl(command, "--flight", "accurate", *extra, "--case", c)
                    [same] = jsonl(command, "--flight", "accurate", "--drag", ones, *extra, "--case", c)
                    [more] = jsonl(command, "--flight", "accurate", "--drag", steep, *extra, "--case", c)
                    self.assertEqual(same[key], plain[key])
                    self.assertEqual((same["drag"], plain["drag"]), (ones, None))
                    self.assertEqual(more["drag"], steep)
                    # Twice the drag above Mach 1.2 shortens the throw, or asks for a faster one.
                    if command == "maxrange":
                        self.assertLess(more[key], plain[key])
                    else:
                        self.assertGreater(more[key], plain[key])


class SolveInvertsBatch(unittest.TestCase):
    def test_the_solved_value_flown_by_batch_gives_the_range_back(self):
        tolerance = 1e-3
        cases = [("speed", case(speed=300, range_wind=4, cross_wind=-3), 900.0),
                 ("mass", case(speed=500), 1200.0),
                 ("form_coefficient", case(speed=500), 1500.0),
                 ("angle", case(speed=300, y=20), 400.0)]
        for unknown, c, target in cases:
            with self.subTest(unknown=unknown):
                solved = jsonl("solve", "--flight", "accurate", "--for", unknown, "--range", str(target),
                               "--tolerance", str(tolerance), "--case", c)
                self.assertEqual(len(solved), 2 if unknown == "angle" else 1)
                for s in solved:
                    self.assertEqual((s["solution"], s["flight"], s["check"]), ("solved", "accurate", "ok"))
                    self.assertLessEqual(abs(s["range"] - target), tolerance)
                    again = c.split()
                    again[ENTRY[unknown]] = repr(s["value"])
                    [flown] = jsonl("batch", "--flight", "accurate", "--case", " ".join(again))
                    self.assertEqual(flown["range"], s["range"])
                if unknown == "angle":
                    self.assertLess(float(solved[0]["value"]), float(solved[1]["value"]))

    def test_vacuum_speed_for_a_range_is_the_closed_form(self):
        # From the ground at 45 degrees in a vacuum the range is v^2/g.
        [s] = jsonl("solve", "--flight", "accurate", "--for", "speed", "--range", "1000",
                    "--tolerance", "1e-4", "--case", case(speed=50, form=0))
        self.assertEqual(s["solution"], "solved")
        self.assertLess(relative(float(s["value"]), math.sqrt(1000 * G)), 1e-6)

    def test_a_range_past_the_greatest_is_out_of_reach_at_the_maximum(self):
        [best] = jsonl("maxrange", "--flight", "accurate", "--case", case(speed=300))
        low, high = jsonl("solve", "--flight", "accurate", "--for", "angle",
                          "--range", str(best["max_range"] + 50), "--case", case(speed=300), status=1)
        for s in (low, high):
            self.assertEqual(s["solution"], "out_of_reach")
            self.assertLess(relative(s["limit_range"], best["max_range"]), 1e-6)


class ACasesOwnFlight(unittest.TestCase):
    NAMES = ("flight,launch_x,launch_y,angle,speed,air_temperature,propellant_temperature,"
             "pressure,humidity,form_coefficient,mass,density,range_wind,cross_wind,step")
    ROW = "0,0,45,800,15,21,760,.5,1,.01,7800,0,0,1"

    def test_a_flight_column_chooses_the_flight_of_its_row(self):
        text = f"{self.NAMES}\naccurate,{self.ROW}\ncalculator,{self.ROW}\n,{self.ROW}\n"
        alone = {flight: jsonl("maxrange", "--flight", flight, "--case", self.ROW.replace(",", " "))[0]
                 for flight in ("calculator", "accurate")}
        for command, extra in (("maxrange", []), ("solve", ["--for", "speed", "--range", "600"])):
            with self.subTest(command=command):
                status, out, err = run(command, "--quiet", *extra, "-", input=text)
                self.assertEqual(status, 0, err)
                self.assertEqual(err, "")
                got = list(csv.DictReader(io.StringIO(out)))
                self.assertEqual([r["flight"] for r in got], ["accurate", "calculator", "calculator"])
                if command == "maxrange":
                    self.assertEqual(float(got[0]["max_range"]), alone["accurate"]["max_range"])
                    self.assertEqual(got[1]["max_range"], str(alone["calculator"]["max_range"]))


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)

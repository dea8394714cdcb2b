#!/usr/bin/python3
"""The accurate flight through the real program: vacuum flights against the
parabola and a long fall against its terminal speed; generated cases against
an independent integration over time (SciPy's DOP853, over the ground, at
rtol 1e-12) within ten times the flight's tolerance; the calculator at step
0.01 m in still air against it within its own single precision; the table's
rows and the options' errors."""

import csv
import io
import json
import math
import tempfile
import os
import random
import subprocess
import sys
import unittest

import numpy as np
from scipy.integrate import solve_ivp

PROGRAM = None
G = 9.80665
f32 = np.float32


def run(*args):
    done = subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=600)
    return done.returncode, done.stdout, done.stderr


def records(cases, *options):
    args = ["batch", "--quiet", "--format", "jsonl", *options]
    for c in cases:
        args += ["--case", " ".join(str(v) for v in c)]
    status, out, err = run(*args)
    assert status == 0, err
    return [json.loads(line) for line in out.splitlines()]


def case(x=0, y=0, angle=45, speed=300, air=15, propellant=21, pressure=760, humidity=0.5,
         form=1, mass=0.01, density=7800, range_wind=0, cross_wind=0, step=1):
    return [x, y, angle, speed, air, propellant, pressure, humidity, form, mass, density,
            range_wind, cross_wind, step]


def fnv1a64(text):
    """The digest a record gives a drag table, worked out here from its definition."""
    digest = 0xcbf29ce484222325
    for byte in text.encode():
        digest = ((digest ^ byte) * 0x100000001b3) % 2**64
    return f"{digest:016x}"


def relative(a, b, floor=1.0):
    return abs(a - b) / max(abs(b), floor)


def parabola(height, angle, speed):
    """Range from the launch point, time and speed of a vacuum flight, the
    angle the single the program holds."""
    angle = float(f32(angle))
    up = speed if angle == 90 else speed * math.sin(math.radians(angle))
    along = 0.0 if angle == 90 else speed * math.cos(math.radians(angle))
    if height == 0 and up <= 0:
        return 0.0, 0.0, speed  # at the ground and not climbing: it lands where it starts
    time = (up + math.sqrt(up * up + 2 * G * height)) / G
    return along * time, time, math.sqrt(speed * speed + 2 * G * height)


class ClosedForms(unittest.TestCase):
    def test_vacuum_flights_follow_the_parabola(self):
        grid = [(h, a) for h in (0, 10, 100) for a in (-60, 0, 30, 45, 89.9, 90)]
        got = records([case(x=3, y=h, angle=a, form=0) for h, a in grid], "--flight", "accurate")
        for (h, a), r in zip(grid, got):
            with self.subTest(height=h, angle=a):
                distance, time, speed = parabola(h, a, 300)
                self.assertEqual(r["check"], "ok", r["check_notes"])
                self.assertLessEqual(relative(r["range"] - 3, distance), 1e-9)
                self.assertLessEqual(relative(r["time_of_flight"], time), 1e-9)
                self.assertLessEqual(relative(r["terminal_speed"], speed), 1e-9)

    def test_a_long_fall_reaches_the_terminal_speed(self):
        # 1 mg at form coefficient 100 from 100 m: about 0.7 m/s, reached within
        # centimetres; dry standard air, so the drag is the ballistic coefficient's alone.
        r, = records([case(y=100, angle=-90, speed=1, humidity=0, form=100, mass="0.000001",
                           density=2700)], "--flight", "accurate")
        terminal = math.sqrt(G / (float(f32(r["ballistic_coefficient"])) * 2.7189e-4))
        self.assertLessEqual(relative(r["terminal_speed"], terminal, 0), 1e-5)


def forces(c):
    """The calculator's coefficients of case C as its preparation rounds them:
    each stored quantity a single."""
    (x, y, angle, speed, air, propellant, pressure, humidity, *_rest) = (f32(v) for v in c)
    kelvin = f32(float(air) + 273.15)
    vapour = humidity
    if f32(273.16) < kelvin <= f32(327.15):
        vapour = f32(float(humidity) * 7.50187 * math.exp((1 - 280.07 / float(kelvin)) * 19.04))
    elif f32(255.15) < kelvin < f32(273.15):
        vapour = f32(float(humidity) * 7.50187 * math.exp((1 - 279.24 / float(kelvin)) * 22.024))
    virtual = f32(float(kelvin) / (1 - 0.3785 * float(vapour) / float(pressure)))
    excess = f32(propellant - f32(21))
    corrected = f32(float(speed) + float(excess) * (float(speed) * 0.0014))
    return float(virtual), float(corrected)


def reference(c, bc, drag=None):
    """Case C flown over the ground by DOP853: range, time, speed through the
    air, deflection at the landing. DRAG: (Mach numbers, factors), the drag
    multiplied by the factor at the Mach number, NumPy's linear interpolation."""
    x0, y0, angle, _, _, _, pressure, *_rest, range_wind, cross_wind, _ = (float(f32(v)) for v in c)
    virtual, speed = forces(c)
    drag0 = bc * pressure / 760 * math.sqrt(float(f32(288.15)) / virtual) * 2.7189e-4
    wind = np.array([range_wind, 0.0, cross_wind])
    theta = math.radians(angle)
    along = 0.0 if abs(angle) == 90 else speed * math.cos(theta)

    def rates(t, s):
        air = s[3:] - wind
        base = (virtual - 0.006328 * s[1]) / virtual
        k = drag0 * base ** 4.4 if base > 0 else 0.0
        if drag is not None and base > 0:
            sound = math.sqrt(1.4 * 287.05 * (virtual - 0.006328 * s[1]))
            k *= float(np.interp(np.linalg.norm(air) / sound, *drag))
        a = -k * np.linalg.norm(air) * air
        a[1] -= G
        return np.concatenate([s[3:], a])

    def ground(t, s):
        return s[1]
    ground.terminal, ground.direction = True, -1
    start = [x0, y0, 0.0, along, speed * math.sin(theta), 0.0]
    done = solve_ivp(rates, (0, 1e5), start, method="DOP853", rtol=1e-12, atol=1e-12,
                     events=ground)
    t, s = done.t_events[0][0], done.y_events[0][0]
    return s[0], t, float(np.linalg.norm(s[3:] - wind)), s[2]


def generated(count, seed):
    """Cases over -90..90 degrees, slow and fast, heavy and light, with winds and heights."""
    rng = random.Random(seed)
    cases = []
    while len(cases) < count:
        height = rng.choice([0, 0, 1, 20, 150])
        angle = round(rng.uniform(-90, 90), 2) if len(cases) % 5 else rng.choice([-90, 90])
        if height == 0 and angle <= 0:
            continue  # lands where it starts: nothing to compare
        cases.append(case(x=rng.choice([0, 5]), y=height, angle=angle,
                          speed=round(10 ** rng.uniform(0.5, 3.2), 1),
                          air=round(rng.uniform(-20, 40), 1), propellant=rng.choice([21, 0, 40]),
                          pressure=round(rng.uniform(700, 780), 1), humidity=rng.choice([0, 0.5, 1]),
                          form=round(rng.uniform(0.5, 2.5), 2), mass=round(10 ** rng.uniform(-4, 0.5), 6),
                          density=rng.choice([2700, 7800, 11300]),
                          range_wind=round(rng.uniform(-10, 10), 1),
                          cross_wind=round(rng.uniform(-10, 10), 1)))
    return cases


class AgainstAnIndependentIntegration(unittest.TestCase):
    def test_generated_cases_within_ten_times_the_tolerance(self):
        cases = generated(40, seed=29)
        for rtol in ("1e-8", "1e-10"):
            got = records(cases, "--flight", "accurate", "--rtol", rtol)
            worst = 0.0
            for c, r in zip(cases, got):
                with self.subTest(case=c, rtol=rtol):
                    self.assertEqual(r["check"], "ok", r["check_notes"])
                    # The record's shortest text of the single, read back as that single.
                    ref = reference(c, float(f32(r["ballistic_coefficient"])))
                    ours = (r["range"], r["time_of_flight"], r["terminal_speed"], r["deflection"])
                    # Relative, with a floor of 1 m (or m/s, or s) for what is near zero.
                    errors = [relative(a, b) for a, b in zip(ours, ref)]
                    worst = max(worst, *errors)
                    self.assertLessEqual(max(errors), 10 * float(rtol), list(zip(ours, ref)))
            print(f"\nrtol {rtol}: worst relative error {worst:.2g}", file=sys.stderr)


class DragByMach(unittest.TestCase):
    """--drag FILE: the factor by Mach number the accurate flight multiplies its drag with."""
    TABLE = ([0, 0.6, 0.8, 0.9, 1.0, 1.2, 1.5, 2.0, 3.0, 5.0],
             [1, 1.06, 1.17, 1.38, 1.70, 2.02, 2.13, 2.09, 2.02, 1.96])

    def table_file(self, machs, factors, name="drag.csv"):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            f.write("mach,factor\n" + "".join(f"{m},{k}\n" for m, k in zip(machs, factors)))
        return path

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def test_fragments_through_mach_one_against_an_independent_integration(self):
        # From Mach 0.3 to 4.5, so that most pass through the table's rise.
        cases = [case(y=1, angle=a, speed=v, form=1.2, mass=m)
                 for a, v, m in ((5, 1500, 0.01), (20, 900, 0.002), (45, 400, 0.05), (-10, 1200, 0.02),
                                 (70, 100, 0.01), (30, 2000, 0.5))]
        path = self.table_file(*self.TABLE)
        got = records(cases, "--flight", "accurate", "--drag", path)
        plain = records(cases, "--flight", "accurate")
        for c, r, p in zip(cases, got, plain):
            with self.subTest(case=c):
                ref = reference(c, float(f32(r["ballistic_coefficient"])), self.TABLE)
                ours = (r["range"], r["time_of_flight"], r["terminal_speed"], r["deflection"])
                errors = [relative(a, b) for a, b in zip(ours, ref)]
                # The steps stop at the table's corners, so none spans a kink.
                self.assertLessEqual(max(errors), 10 * 1e-8, list(zip(ours, ref)))
                self.assertLess(r["range"], p["range"], "more drag everywhere: a shorter flight")

    def test_a_table_of_ones_is_no_table_and_bad_tables_are_one_line(self):
        c = " ".join(map(str, case(y=1, angle=10, speed=1500)))
        ones = self.table_file([0, 1, 6], [1, 1, 1], "ones.csv")
        # The same figures, text for text; only the record's naming of the table differs.
        flown = {}
        for name, options in (("ones", ["--drag", ones]), ("plain", [])):
            status, out, err = run("batch", "--flight", "accurate", *options, "--case", c)
            self.assertEqual((status, err), (0, ""))
            flown[name] = next(csv.DictReader(io.StringIO(out)))
        digest = fnv1a64("mach,factor\n0,1\n1,1\n6,1\n")
        self.assertEqual((flown["ones"].pop("drag"), flown["ones"].pop("drag_digest")), (ones, digest))
        self.assertEqual((flown["plain"].pop("drag"), flown["plain"].pop("drag_digest")), ("", ""))
        self.assertEqual(flown["ones"], flown["plain"])
        for rows, error in (("0,1\n1,1\n1,2\n", "{f}:4: mach: 1 repeated (also {f}:3: mach)"),
                            ("0,1\n2,1\n1,2\n", "{f}:4: mach: 1 is below {f}:3: mach, 2: the Mach numbers must rise"),
                            ("0,1\n", "{f}: needs two points at least, has 1"),
                            ("", "{f}: needs two points at least, has 0"),
                            ("0,1\n1,0\n", "{f}:3: factor: must be positive and finite"),
                            ("0,1\n1,x\n", "{f}:3: factor \"x\" is not a number"),
                            ("speed,factor\n0,1\n", "{f}:1: no column mach (the header names mach and factor)")):
            path = os.path.join(self.dir.name, "bad.csv")
            with open(path, "w") as f:
                f.write(rows if rows.startswith("speed") else "mach,factor\n" + rows)
            status, out, err = run("batch", "--flight", "accurate", "--drag", path, "--case", c)
            self.assertEqual((status, out, err), (2, "", "fragtraj batch: " + error.format(f=path) + "\n"))
        status, _, err = run("batch", "--drag", ones, "--case", c)
        self.assertEqual(status, 2)
        self.assertIn("--drag: expected --flight accurate", err)


class AgainstTheCalculator(unittest.TestCase):
    def test_still_air_at_a_fine_step_agrees_within_its_single_precision(self):
        rng = random.Random(5)
        cases = [case(angle=round(rng.uniform(5, 60), 1), speed=round(rng.uniform(50, 400)),
                      mass=rng.choice([0.01, 0.1, 1]), step=0.01) for _ in range(6)]
        accurate = records(cases, "--flight", "accurate")
        for c, a in zip(cases, accurate):
            with self.subTest(case=c):
                # The last step's own time and speed (the record rounds them), its range
                # carried to the ground; that step ends at most 0.01 m of x under it.
                status, out, _ = run("table", "--every", "1000000", "--case", " ".join(map(str, c)))
                rows = list(csv.DictReader(io.StringIO(out)))
                last, result = rows[-2], rows[-1]
                self.assertEqual(last["mark"], "last")
                self.assertLessEqual(relative(float(result["range"]), a["range"]), 1e-3)
                self.assertLessEqual(relative(float(last["t"]), a["time_of_flight"]), 1e-3)
                self.assertLessEqual(relative(float(last["path_speed"]), a["terminal_speed"]), 1e-3)


class ACasesOwnFlight(unittest.TestCase):
    def test_a_flight_column_chooses_the_flight_of_its_row(self):
        names = "flight,launch_x,launch_y,angle,speed,air_temperature,propellant_temperature," \
                "pressure,humidity,form_coefficient,mass,density,range_wind,cross_wind,step"
        row = "0,0,45,800,15,21,760,.5,1,.01,7800,0,0,1"
        text = f"{names}\naccurate,{row}\n,{row}\ncalculator,{row}\nexact,{row}\n"
        for default, empty in (([], "calculator"), (["--flight", "accurate"], "accurate")):
            done = subprocess.run([PROGRAM, "batch", "--quiet", *default, "-"], input=text,
                                  capture_output=True, text=True)
            got = [r["flight"] for r in csv.DictReader(io.StringIO(done.stdout))]
            self.assertEqual(got, ["accurate", empty, "calculator", ""])
            self.assertEqual(done.returncode, 1)
            self.assertIn(':5: column 1 (flight): expected calculator or accurate, not "exact"',
                          done.stderr)


class Table(unittest.TestCase):
    CASE = " ".join(map(str, case(y=2, angle=50, speed=250, range_wind=3, cross_wind=-2)))

    def rows(self, *options):
        status, out, err = run("table", "--flight", "accurate", *options, "--case", self.CASE)
        self.assertEqual(status, 0, err)
        return list(csv.DictReader(io.StringIO(out)))

    def test_a_row_per_accepted_step_ending_at_the_landing(self):
        rows = self.rows()
        steps, result = rows[:-1], rows[-1]
        self.assertEqual([int(r["step_number"]) for r in steps], list(range(1, len(steps) + 1)))
        self.assertEqual(len(steps), int(result["steps"]))
        self.assertEqual([r["mark"] for r in steps].count("vertex"), 1)
        self.assertEqual((steps[-1]["mark"], float(steps[-1]["y"])), ("last", 0.0))
        self.assertEqual(float(steps[-1]["ground_x"]), float(result["range"]))
        self.assertEqual(float(steps[-1]["cross_deflection"]), float(result["deflection"]))

    def test_samples_by_time_and_by_distance(self):
        by_time = self.rows("--sample-time", "0.5")[:-1]
        times = [float(r["t"]) for r in by_time if r["mark"] == ""]
        self.assertEqual(times, [0.5 * k for k in range(len(times))])
        self.assertEqual([r["mark"] for r in by_time].count("vertex"), 1)
        vertex = next(r for r in by_time if r["mark"] == "vertex")
        self.assertAlmostEqual(float(vertex["p"]), 0, delta=1e-9)
        by_distance = self.rows("--sample-distance", "25")[:-1]
        xs = [float(r["ground_x"]) for r in by_distance if r["mark"] == ""]
        self.assertEqual(len(xs), int(float(by_distance[-1]["ground_x"]) // 25) + 1)
        for k, x in enumerate(xs):
            self.assertAlmostEqual(x, 25 * k, delta=1e-9)
        self.assertEqual(by_distance[-1]["mark"], "last")

    def test_the_text_record_places_the_vertex_as_the_panel_does(self):
        c = " ".join(str(v) for v in case(speed=800))
        status, out, err = run("batch", "--quiet", "--flight", "accurate", "--format", "text",
                               "--case", c)
        self.assertEqual(status, 0, err)
        [r] = records([case(speed=800)], "--flight", "accurate")
        vertex = next(line for line in out.splitlines() if line.startswith("Trajectory Vertex"))
        self.assertTrue(vertex.endswith(f"= ( {r['vertex_x']!r} , {r['vertex_y']!r} )"), vertex)

    def test_option_errors_name_the_option(self):
        for args, words in [(["table", "--sample-time", "1"], "--sample-time: samples the accurate"),
                            (["batch", "--flight", "exact"], "--flight"),
                            (["batch", "--rtol", "0.5"], "--rtol: expected a tolerance"),
                            (["table", "--every", "2", "--sample-time", "1"], "excludes")]:
            status, out, err = run(*args, "--case", self.CASE)
            self.assertEqual(status, 2, err)
            self.assertEqual(len(err.splitlines()), 1, err)
            self.assertIn(words, err)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)

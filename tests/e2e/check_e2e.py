#!/usr/bin/python3
"""The run's check and the entry warnings through the real program: a table
of cases, each rule and each warning with the record it gets; and, against an
independent integration over time of the calculator's own launch state, every
ok record of generated steep and ordinary cases within 1 % in range, time of
flight and terminal speed (and their rounding in the record)."""

import csv
import io
import json
import os
import random
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_trajectory  # noqa: E402

PROGRAM = None
ENTRY_NAMES = ["launch_x", "launch_y", "angle", "speed", "air_temperature",
               "propellant_temperature", "pressure", "humidity", "form_coefficient", "mass",
               "density", "range_wind", "cross_wind", "step"]
STANDARD = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"


def with_entries(**changes):
    values = dict(zip(ENTRY_NAMES, STANDARD.split()))
    values.update({name: str(value) for name, value in changes.items()})
    return " ".join(values[name] for name in ENTRY_NAMES)


def batch(*args, stdin=None):
    done = subprocess.run([PROGRAM, "batch", "--quiet", *args], input=stdin,
                          capture_output=True, text=True, timeout=600)
    return done.returncode, done.stdout, done.stderr


def record(case, *options):
    status, out, err = batch("--format", "jsonl", *options, "--case", case)
    return json.loads(out), err


# name, case, options, check, a part of check_notes, the warnings' kinds (their words)
TABLE = [
    ("45 degrees, step 1: its last step ends under the ground", STANDARD, [], "unconverged",
     "time of flight 17.59 s, 0.22 s after its path meets the ground: the last step ends 9.7 m "
     "under it", []),
    ("the same, held to 2 %", STANDARD, ["--converge", "0.02"], "ok", "", []),
    ("88 degrees, step 1", with_entries(angle=88), [], "implausible",
     "terminal speed 3105 m/s above the energy bound 814 m/s", []),
    ("88 degrees, step 0.1", with_entries(angle=88, step=0.1), [], "unconverged",
     "time of flight 23.94 s, 0.54 s after its path meets the ground", []),
    ("90 degrees from 20 m: a one-step landing", with_entries(launch_x=20, angle=90), [],
     "implausible", "horizontal speed -1.64e-07 m/s at launch", []),
    ("a step of 0", with_entries(step=0), [], "implausible",
     "ended without coming back to ground level; time of flight 0 s not positive", ["step 0 m"]),
    ("humidity 80 at 30 degrees C", with_entries(humidity=80, air_temperature=30), [],
     "implausible", "a fault left the drag out: the air's virtual temperature below zero",
     ["humidity 80 above 1"]),
    ("the same, a fault answered No", with_entries(humidity=80, air_temperature=30),
     ["--on-fault", "stop"], "implausible", "stopped at a fault: no results",
     ["humidity 80 above 1"]),
    ("a negative mass", with_entries(mass=-0.01), [], "implausible",
     "a fault left the drag out: mass over density below zero", ["mass -0.01 kg"]),
    ("pressure in hPa", with_entries(pressure=1013), [], "unconverged",
     "time of flight 15.84 s, 0.38 s after its path meets the ground", ["pressure 1013 mm Hg"]),
    ("air at 80 degrees C", with_entries(air_temperature=80), [], "ok", "",
     ["air temperature 80 degrees C"]),
    ("mass in grams", with_entries(mass=2000), [], "ok", "", ["mass 2000 kg"]),
    ("density in g/cm^3", with_entries(density=7.8), [], "implausible",
     "terminal speed 31133900 m/s above the energy bound 801 m/s", ["density 7.8 kg/m^3"]),
    ("speed in km/h", with_entries(speed=6000, step=10), [], "unconverged",
     "terminal speed 57.2 m/s where its path meets the ground at 44.8 m/s", ["speed 6000 m/s"]),
    ("a step too fine", with_entries(step=0.005), [], "ok", "", ["step 0.005 m"]),
    ("a step too coarse", with_entries(step=200), [], "implausible", "energy bound",
     ["step 200 m"]),
    ("3 m/s: down within 10 m", with_entries(speed=3), [], "implausible",
     "under the ground after step 1 with x at most 10 m", []),
    ("thrown down from 1 m", with_entries(launch_y=1, angle=-10), [], "implausible",
     "with x at most 10 m, where the stop rule cannot hold", []),
    ("0.02 degrees from the ground: stopped on its way up", with_entries(angle=0.02), [],
     "implausible", "landed while still climbing", []),
    ("0.01 degrees from the ground at step 0.1: met the ground level near the vertex",
     "0 0 0.01 623.6 21.6 21 726.8 0.5 1.81 0.0024 11300 4.5 1.4 0.1", [], "implausible",
     "range carried 3.51 m along the final slope -0.000109 beyond the last step", []),
    ("16 m/s at 40 degrees in a tail wind of 11.9 m/s", with_entries(angle=40, speed=16, range_wind=11.9),
     [], "implausible", "launched at 227.4 m/s through the air where the entries give 10.3 m/s", []),
    ("200 m/s in a head wind of 10 m/s", with_entries(speed=200, range_wind=-10), [], "ok", "", []),
    ("60 degrees at step 10", with_entries(angle=60, step=10), [], "unconverged",
     "terminal speed 84.6 m/s where its path meets the ground at 44.6 m/s", []),
    # Two ok under the half-step reruns, far off their own path: a light fragment late and
    # long in a tail wind, a steep descent whose rerun stopped at the same grid point.
    ("5.2 degrees in a tail wind at step 5",
     "0 0 5.214 1517.40 9.18 21 713.3 0.635 2.257 0.000214905 2700 14.10 7.75 5", [], "unconverged",
     "time of flight 1.99 s, 0.40 s after its path meets the ground; range 96.10 m, 6.21 m beyond "
     "where its path meets the ground at 89.89 m: the last step ends 3.0 m under it", []),
    ("71.6 degrees from 15.5 m at step 0.5",
     "0.00 15.53 71.61 343.8 -1.5 21 709.2 0.30 1.27 0.002 7850 5.1 -2.0 0.5", ["--converge", "0.01"],
     "unconverged", "range 208.04 m, 3.95 m beyond where its path meets the ground at 204.09 m", []),
]


class EveryRuleAndWarning(unittest.TestCase):
    def test_table_of_cases(self):
        print("\ncase | range | terminal_speed | check | check_notes | warnings", file=sys.stderr)
        for name, case, options, check, notes, warnings in TABLE:
            with self.subTest(name):
                r, err = record(case, *options)
                print(f"{name} | {r['range']} | {r['terminal_speed']} | {r['check']} | "
                      f"{r['check_notes']} | {r['warnings']}", file=sys.stderr)
                self.assertEqual(r["check"], check)
                self.assertIn(notes, r["check_notes"])
                self.assertEqual(r["check_notes"] == "", notes == "")
                lines = err.splitlines()
                self.assertEqual(len(lines), len(warnings), err)
                for words, line in zip(warnings, lines):
                    self.assertIn(words, r["warnings"])
                    self.assertTrue(line.startswith(f"fragtraj batch: case 1: warning: {words}"), line)
                # The text's rows of a run not ok once read as an answer: its check follows them.
                _, text, _ = batch("--format", "text", *options, "--case", case)
                marks = [line for line in text.splitlines() if line.startswith("(check")]
                shown = r["status"] != "stopped" and check != "ok"
                self.assertEqual(marks, [f"(check: {check}: {r['check_notes']})"] if shown else [])

    def test_the_tolerance_changes_the_check_not_the_numbers(self):
        plain, _ = record(with_entries(angle=60, step=10))
        loose, _ = record(with_entries(angle=60, step=10), "--converge", "1")
        for field in ("range", "time_of_flight", "terminal_speed", "steps", "faults",
                      "range_difference", "time_difference", "speed_difference"):
            self.assertEqual(plain[field], loose[field], field)
        self.assertEqual((plain["check"], loose["check"]), ("unconverged", "ok"))
        # 84.6 m/s at the last step where its own path comes down at 44.6 m/s.
        self.assertAlmostEqual(plain["speed_difference"], 84.6 / 44.6 - 1, delta=0.005)

    def test_faults_kept_and_counted(self):
        r, _ = record(with_entries(humidity=80, air_temperature=30))
        self.assertEqual((len(r["faults"]), r["fault_count"]), (100, 4 * r["steps"]))

    def test_an_empty_cell_is_named_once(self):
        header = "id," + ",".join(ENTRY_NAMES)
        row = "A," + ",".join(STANDARD.split()).replace(",1,.01,", ",,.01,", 1)
        status, out, err = batch(stdin=f"{header}\n{row}\n")
        self.assertEqual(err, "fragtraj batch: case 1 (line 2): warning: "
                              "empty form_coefficient taken as 0\n")
        self.assertIn("empty form_coefficient taken as 0", next(csv.DictReader(io.StringIO(out)))["warnings"])


def generated_cases(count, seed):
    """Steep and ordinary cases: angles 0-90 (a third above 80), speeds 100-1500 m/s."""
    rng = random.Random(seed)
    cases = []
    for i in range(count):
        angle = rng.uniform(80, 89.9) if i % 3 == 0 else rng.uniform(0, 80)
        density = rng.choice([2700, 7800, 11300, 19300])
        cases.append([rng.choice([0, 0, 5]), rng.choice([0, 0, 20]), round(angle, 2),
                      round(rng.uniform(100, 1500), 1), round(rng.uniform(-10, 35), 1), 21,
                      round(rng.uniform(700, 780), 1), 0.5, round(rng.uniform(0.8, 2.5), 2),
                      round(10 ** rng.uniform(-3, 0), 5), density,
                      round(rng.uniform(-8, 8), 1), round(rng.uniform(-5, 5), 1),
                      rng.choice([0.1, 0.5, 1, 2, 5])])
    return cases


def within(ours, reference, share, slack=0.0):
    return abs(ours - reference) <= share * abs(reference) + slack


class AgainstTheReference(unittest.TestCase):
    def test_ok_records_are_within_one_per_cent_of_an_integration_over_time(self):
        cases = generated_cases(int(os.environ.get("CHECK_CASES", "60")), seed=21)
        text = ",".join(ENTRY_NAMES) + "\n" + "".join(
            ",".join(str(v) for v in c) + "\n" for c in cases)
        status, out, err = batch(stdin=text)
        self.assertIn(status, (0,))
        records = list(csv.DictReader(io.StringIO(out)))
        accurate = flagged_accurate = ok = short = 0
        misses = []
        for case, r in zip(cases, records):
            reference = reference_trajectory.integrate_in_time([float(v) for v in case])
            if reference is None:
                short += 1  # comes down short of 10 m: no landing to compare with
                continue
            # The record rounds range and time to 2 decimals, the terminal speed to whole m/s.
            close = (within(float(r["range"]), reference["range"], 0.01, 0.005) and
                     within(float(r["time_of_flight"]), reference["time"], 0.01, 0.005) and
                     within(float(r["terminal_speed"]), reference["speed"], 0.01, 0.5))
            if r["check"] == "ok":
                ok += 1
                if not close:
                    misses.append((case, r["range"], r["terminal_speed"], r["time_of_flight"], reference))
            if close:
                accurate += 1
                flagged_accurate += r["check"] != "ok"
        share = flagged_accurate / accurate
        print(f"\n{len(cases)} cases, {short} down short of 10 m: {ok} ok; "
              f"of {accurate} already accurate at their step, "
              f"{flagged_accurate} flagged ({share:.0%})", file=sys.stderr)
        for miss in misses:
            print("ok but off:", miss, file=sys.stderr)
        self.assertEqual(misses, [])
        self.assertGreater(ok, len(cases) // 2)
        self.assertLess(share, 0.25)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)

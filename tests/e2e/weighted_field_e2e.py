#!/usr/bin/python3
"""Zones and measured fragments through the real executable: a CSV file of
fragments beside the description is flown row by row, its rings' weighted
counts equal the rows' weights summed cell by cell from the impacts, and its
Poisson bands are SciPy's scaled by the cell's mean weight; a zoned field's
shards merge to the unsplit bytes; the summary on screen says the real
fragments the hazardous ones stand for; the files and rows refused are one line."""

import csv
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest

from scipy import stats

PROGRAM = None

ROWS = [  # mass kg, speed m/s, elevation, azimuth ("" drawn), weight
    (0.08, 900, 8, 10, 4), (0.08, 850, 15, "", 2), (0.02, 950, 3, 100, 1.5),
    (0.12, 700, 30, 200, 3), (0.06, 800, 12, 280, 0.25), (0.08, 900, 8, 11, 4),
]


def run(*args):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=600)


def field(*args):
    return run("field", *args)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class MeasuredFragments(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="fragtraj-weighted-")
        rows = "".join(f"{m},{v},{e},{a},{w}\n" for m, v, e, a, w in ROWS)
        write(os.path.join(cls.folder, "data", "arena.csv"), "mass,speed,elevation,azimuth,weight\n" + rows)
        cls.description = os.path.join(cls.folder, "field.json")
        write(cls.description, json.dumps({
            "entries": {"launch_y": "1"}, "seed": 3, "fragments": "data/arena.csv",
            "rings": {"width": 100, "to": 3000}, "sectors": 4}))
        out = os.path.join(cls.folder, "out")
        os.mkdir(out)
        impacts = os.path.join(cls.folder, "impacts.csv")
        done = field(cls.description, "--quiet", "--out", out, "--impacts", impacts)
        assert done.returncode == 0, done.stderr
        with open(impacts, encoding="utf-8") as f:
            cls.impacts = list(csv.DictReader(f))
        with open(os.path.join(out, "rings.csv"), encoding="utf-8") as f:
            cls.rings = list(csv.DictReader(f))
        with open(os.path.join(out, "summary.json"), encoding="utf-8") as f:
            cls.summary = json.load(f)

    def test_each_row_is_one_impact_with_its_values(self):
        self.assertEqual(len(self.impacts), len(ROWS))
        for (mass, speed, elevation, azimuth, _), impact in zip(ROWS, self.impacts):
            self.assertEqual((float(impact["mass"]), float(impact["speed"]), float(impact["angle"])),
                             (mass, speed, elevation))
            if azimuth != "":
                self.assertEqual(float(impact["azimuth"]), azimuth)
        self.assertEqual(self.summary["fragments_flown"], len(ROWS))
        self.assertAlmostEqual(self.summary["fragments_real"], sum(r[4] for r in ROWS))
        self.assertEqual(len(self.summary["description"]["fragments"]), len(ROWS))

    def test_the_rings_sum_the_rows_weights_and_scale_scipys_interval(self):
        weights = [r[4] for r in ROWS]
        cells = {}
        for impact, weight in zip(self.impacts, weights):
            ring = int(float(impact["distance"]) // 100)
            sector = int(float(impact["bearing"]) // 90)
            cell = cells.setdefault((ring, sector), [0.0, 0.0, 0])
            cell[0] += weight
            if impact["hazardous"] == "1":
                cell[1] += weight
                cell[2] += 1
        self.assertTrue(any(c[2] > 1 for c in cells.values()), cells)
        for row in self.rings:
            key = (int(float(row["inner"]) // 100), int(row["sector"]))
            weighted, hazardous, k = cells.get(key, (0.0, 0.0, 0))
            self.assertAlmostEqual(float(row["weighted"]), weighted, places=12)
            self.assertAlmostEqual(float(row["hazardous_weighted"]), hazardous, places=12)
            area = math.pi * (float(row["outer"]) ** 2 - float(row["inner"]) ** 2) / 4
            mean = hazardous / k if k else max(weights)
            low = 0.0 if k == 0 else stats.chi2.ppf(0.025, 2 * k) / 2
            high = stats.chi2.ppf(0.975, 2 * k + 2) / 2
            self.assertAlmostEqual(float(row["hazardous_density"]) * area, hazardous, places=9)
            self.assertTrue(math.isclose(float(row["density_low"]), mean * low / area, rel_tol=1e-9, abs_tol=1e-300))
            self.assertTrue(math.isclose(float(row["density_high"]), mean * high / area, rel_tol=1e-9), key)

    def test_the_summary_says_the_real_fragments_the_hazardous_ones_stand_for(self):
        # Summed here from the impacts' rows and the rows' own weights; with
        # rings short of some hazardous fragments, those beyond are left out.
        total = f"{sum(r[4] for r in ROWS):.0f}"
        for to in (3000, 1200):
            with self.subTest(to=to), tempfile.TemporaryDirectory() as out:
                path = os.path.join(self.folder, f"to{to}.json")
                write(path, json.dumps({"entries": {"launch_y": "1"}, "seed": 3, "fragments": "data/arena.csv",
                                        "rings": {"width": 100, "to": to}, "sectors": 4}))
                done = field(path, "--out", out)
                self.assertEqual(done.returncode, 0, done.stderr)
                hazardous = [(float(i["distance"]), w) for i, (*_, w) in zip(self.impacts, ROWS)
                             if i["hazardous"] == "1"]
                real = sum(w for d, w in hazardous if d < to)
                within = "" if all(d < to for d, _ in hazardous) else " (those within the rings)"
                self.assertNotEqual(within == "", to == 1200)
                self.assertIn(f"\n  {len(hazardous)} hazardous fragments placed: about {real:.0f} of the {total} "
                              f"real ones{within}\n", done.stderr)

    def test_files_and_rows_refused_are_one_line(self):
        cases = [
            ({"fragments": "/etc/arena.csv"},
             '"/etc/arena.csv" must name a file in the description\'s folder or below it'),
            ({"fragments": "../arena.csv"},
             '"../arena.csv" must name a file in the description\'s folder or below it'),
            ({"fragments": "bad.csv"}, "fragments: bad.csv line 3: mass: must be positive"),
            # A row cut short would fly with a weight of 1; one too long holds an unnamed value.
            ({"fragments": "short.csv"}, "fragments: short.csv line 3: 3 cells, where the header has 4"),
            ({"fragments": "long.csv"}, "fragments: long.csv line 2: 4 cells, where the header has 3"),
            ({"fragments": "data/arena.csv", "mass": {"fixed": 1}},
             'mass: given with "fragments": each fragment\'s row gives it'),
        ]
        write(os.path.join(self.folder, "bad.csv"), "mass,speed,elevation\n0.1,300,10\n-0.1,300,10\n")
        write(os.path.join(self.folder, "short.csv"), "mass,speed,elevation,weight\n0.1,300,10,5\n0.1,300,10\n")
        write(os.path.join(self.folder, "long.csv"), "mass,speed,elevation\n0.1,300,10,5\n")
        for given, message in cases:
            path = os.path.join(self.folder, "refused.json")
            write(path, json.dumps({"seed": 1, "rings": {"width": 10, "to": 100}, **given}))
            done = field(path, "--quiet", "--out", self.folder)
            self.assertEqual(done.returncode, 2, done.stderr)
            self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
            self.assertTrue(done.stderr.rstrip().endswith(message), done.stderr)


class Zones(unittest.TestCase):
    FIELD = {
        "entries": {"launch_y": "1"}, "seed": 8, "mass": {"mott": {"mu": 0.003}},
        "speed": {"normal": {"mean": 900, "sd": 50}}, "fragments_flown": 401,
        "zones": [{"name": "side", "elevation": [-5, 25], "fragments_real": 5000},
                  {"name": "nose", "elevation": [25, 90], "fragments_real": 500, "fragments_flown": 200,
                   "speed": {"gurney": {"charge_to_metal": 0.8, "constant": 2400, "shape": "cylinder"}}}],
        "rings": {"width": 20, "to": 1500}, "sectors": 6,
    }

    def test_shards_merge_to_the_unsplit_bytes_and_the_summary_lists_each_zone(self):
        with tempfile.TemporaryDirectory() as folder:
            description = os.path.join(folder, "zones.json")
            write(description, json.dumps(self.FIELD))
            whole = field(description, "--out", folder)
            self.assertEqual(whole.returncode, 0, whole.stderr)
            self.assertIn("zone side, elevation -5 to 25°: 201 flown (weight 24.88), ", whole.stderr)
            self.assertIn("zone nose, elevation 25 to 90°: 200 flown (weight 2.5), ", whole.stderr)
            # The cylinder's Gurney speed: 2400 m/s · √(0.8 / (1 + 0.8 / 2)) = 1814.229 m/s.
            self.assertIn("\n  initial speed 1814.2 m/s (Gurney: cylinder, C/M 0.8, √(2E) 2400 m/s)\n", whole.stderr)
            parts = os.path.join(folder, "parts")
            os.mkdir(parts)
            for shard in ("1/3", "2/3", "3/3"):
                done = field(description, "--quiet", "--shard", shard, "--threads", "2", "--out", parts)
                self.assertEqual(done.returncode, 0, done.stderr)
            merged = os.path.join(folder, "merged")
            os.mkdir(merged)
            names = sorted(os.listdir(parts), reverse=True)
            done = run("field-merge", *[os.path.join(parts, n) for n in names], "--quiet", "--out", merged)
            self.assertEqual(done.returncode, 0, done.stderr)
            for name in ("summary.json", "rings.csv"):
                with open(os.path.join(folder, name), "rb") as a, open(os.path.join(merged, name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)
            with open(os.path.join(folder, "summary.json"), encoding="utf-8") as f:
                summary = json.load(f)
            zones = summary["zones"]
            self.assertEqual([z["fragments_flown"] for z in zones], [201, 200])
            self.assertEqual(sum(z["counts"]["hazardous"] for z in zones), summary["counts"]["hazardous"])
            self.assertEqual(summary["fragments_real"], 5500)
            # Each zone's hazardous fragments weigh its real fragments per flown one.
            real = sum(z["counts"]["hazardous"] * z["fragments_real"] / z["fragments_flown"] for z in zones)
            self.assertIn(f"\n  {summary['counts']['hazardous']} hazardous fragments placed: "
                          f"about {real:,.0f} of the 5\u202f500 real ones\n".replace(",", "\u202f"), whole.stderr)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()

#!/usr/bin/python3
"""Exposed places and risk rings through the real executable: a place where
the HFD is set reads the chance of about 1 % the criterion stands for, each
chance and its interval agree with rings.csv and SciPy's Poisson quantiles,
the risk rings with rings.csv read independently, and a place beyond the
rings says so."""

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

FIELD = {
    "entries": {"launch_y": "1", "step": "5"},
    "mass": {"mott": {"mu": 0.002, "from": 0.0005}},
    "speed": {"normal": {"mean": 1000, "sd": 80}},
    "elevation": {"zones": [[-10, 0, 1], [0, 20, 5], [20, 60, 3]]},
    "fragments_real": 30000, "fragments_flown": 503, "seed": 7,
    "rings": {"width": 10, "to": 1500}, "sectors": 8,
}
PERSON_M2 = 0.58
LEVELS = (0.01, 0.001, 0.0001)


def run(*args):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=600)


def place_in(name, ring_inner, ring_outer, sector, sectors, **more):
    """A place at the middle of a cell, in metres east and north."""
    radius = (ring_inner + ring_outer) / 2
    bearing = math.radians((sector + 0.5) * 360 / sectors)
    return dict(name=name, east=radius * math.sin(bearing), north=radius * math.cos(bearing), **more)


class Exposures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        first = cls.fly(FIELD, "first")
        hfd = first["hfd"]
        assert hfd["set_by"], "the test's field sets its HFD"
        by, sectors = hfd["set_by"], FIELD["sectors"]
        cls.places = [place_in("at the HFD", by["ring_inner"], by["ring_outer"], by["sector"], sectors, people=5),
                      place_in("a ring out", by["ring_outer"], by["ring_outer"] + 10, by["sector"], sectors),
                      {"name": "far", "east": 0, "north": 1600}]
        cls.summary = cls.fly(dict(FIELD, exposures=cls.places), "places")
        with open(os.path.join(cls.dir.name, "places", "rings.csv")) as f:
            cls.cells = {(float(r["inner"]), int(r["sector"])): r for r in csv.DictReader(f)}

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    @classmethod
    def fly(cls, description, name):
        path = os.path.join(cls.dir.name, name + ".json")
        with open(path, "w") as f:
            json.dump(description, f)
        done = run("field", path, "--out", os.path.join(cls.dir.name, name))
        assert done.returncode == 0, done.stderr
        cls.text = done.stderr
        with open(os.path.join(cls.dir.name, name, "summary.json")) as f:
            return json.load(f)

    def test_a_place_where_the_hfd_is_set_reads_about_one_in_a_hundred(self):
        at, out, _ = self.summary["exposures"]
        limit = 1 / 55.7
        at_limit = 1 - math.exp(-PERSON_M2 * limit)  # 1.04 %
        self.assertAlmostEqual(at_limit, 0.0104, places=4)
        self.assertGreaterEqual(at["hazardous_density"], limit)
        self.assertGreaterEqual(at["p_struck"], at_limit)
        self.assertLess(out["p_struck"], at_limit, "beyond the HFD every cell is below the limit")
        self.assertEqual(at["ring_outer"], self.summary["hfd"]["distance"])
        self.assertAlmostEqual(at["expected_struck"], 5 * at["p_struck"], delta=1e-15)

    def test_each_chance_is_its_cells_density_and_its_interval_scipys(self):
        weight = self.summary["weight"]
        for place in self.summary["exposures"][:2]:
            cell = self.cells[(place["ring_inner"], place["sector"])]
            self.assertEqual(place["hazardous_flown"], int(cell["hazardous"]))
            self.assertEqual(place["hazardous_density"], float(cell["hazardous_density"]))
            k = place["hazardous_flown"]
            area = math.pi * (place["ring_outer"] ** 2 - place["ring_inner"] ** 2) / FIELD["sectors"]
            low = stats.gamma.ppf(0.025, k) if k > 0 else 0.0  # ½χ²(2k) at 2.5 %
            high = stats.gamma.ppf(0.975, k + 1)
            for figure, mean in (("p_struck", k), ("p_struck_low", low), ("p_struck_high", high)):
                expected = 1 - math.exp(-weight * mean / area * PERSON_M2)
                self.assertAlmostEqual(place[figure], expected, delta=1e-9 * expected, msg=figure)

    def test_a_place_beyond_the_rings_says_so(self):
        far = self.summary["exposures"][2]
        self.assertFalse(far["in_rings"])
        self.assertIsNone(far["p_struck"])
        self.assertIn("  1 place lies beyond the rings (1\u202f500 m): no figure for it\n", self.text)
        self.assertRegex(self.text, r"\n  worst place: at the HFD, \S+ m at \S+°: a person there struck with ")

    def test_a_file_of_places_beside_the_description_is_read_and_carried(self):
        folder = os.path.join(self.dir.name, "site")
        os.makedirs(os.path.join(folder, "layers"))
        collection = {"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {"name": "farm", "people": 2},
             "geometry": {"type": "Point", "coordinates": [13.6, 52.1004]}}]}
        with open(os.path.join(folder, "layers", "places.geojson"), "w") as f:
            json.dump(collection, f)
        described = dict(FIELD, site={"latitude": 52.1, "longitude": 13.6})
        for name, exposures, error in (
                ("good", "layers/places.geojson", None),
                ("up", "../places.geojson", '"../places.geojson" must name a file in the description\'s folder or below it'),
                ("absolute", "/etc/hostname", '"/etc/hostname" must name a file in the description\'s folder or below it'),
                ("missing", "layers/none.geojson", None)):
            path = os.path.join(folder, name + ".json")
            with open(path, "w") as f:
                json.dump(dict(described, exposures=exposures), f)
            done = run("field", path, "--quiet", "--out", os.path.join(folder, name))
            if name == "good":
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(os.path.join(folder, name, "summary.json")) as f:
                    summary = json.load(f)
                self.assertEqual([(p["name"], p["people"]) for p in summary["exposures"]], [("farm", 2)])
                self.assertEqual(summary["description"]["exposures"], collection, "the places travel inline")
            elif error:
                self.assertEqual((done.returncode, done.stderr), (2, f"fragtraj field: {path}: exposures: {error}\n"))
            else:
                self.assertEqual(done.returncode, 2)
                self.assertIn("none.geojson: No such file or directory", done.stderr)

    def test_risk_rings_are_the_outermost_cells_at_each_chance(self):
        rings = self.summary["risk_rings"]
        self.assertEqual(rings["area_m2"], PERSON_M2)
        self.assertEqual([level["p_struck"] for level in rings["levels"]], list(LEVELS))
        for level in rings["levels"]:
            for sector in level["by_sector"]:
                for figure, column in (("distance", "hazardous_density"), ("low", "density_low"),
                                       ("high", "density_high")):
                    reached = [float(r["outer"]) for (_, s), r in self.cells.items() if s == sector["sector"]
                               and 1 - math.exp(-float(r[column]) * PERSON_M2) >= level["p_struck"]]
                    self.assertEqual(sector[figure], max(reached, default=0), (level["p_struck"], figure))
            self.assertEqual(level["distance"], max(s["distance"] for s in level["by_sector"]))
        # The 1 % ring lies at or beyond the HFD: the criterion's limit is a chance of 1.04 %.
        self.assertGreaterEqual(rings["levels"][0]["distance"], self.summary["hfd"]["distance"])


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()

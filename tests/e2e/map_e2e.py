#!/usr/bin/python3
"""rings.geojson through the real executable: the structure RFC 7946 asks
for, read by GDAL without a word, every vertex at its radius from the site
and every sector edge at its bearing by an independent geodesic (pyproj),
the properties those of rings.csv, the HFD circles those of summary.json,
and the same bytes from a split field merged."""

import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import pyproj

PROGRAM = None
GEOD = pyproj.Geod(ellps="WGS84")

# Few fragments standing for many: each hazardous one makes its cell hazardous,
# so the HFD and both ends of its interval are set.
FIELD = {
    "entries": {"launch_y": "1", "step": "5"},
    "mass": {"mott": {"mu": 0.004, "from": 0.002}},
    "speed": {"normal": {"mean": 900, "sd": 80}},
    "elevation": {"zones": [[0, 10, 3], [10, 40, 2]]},
    "azimuth": {"uniform": {"from": 0, "to": 360}},
    "wind": {"speed": 3, "direction": 270},
    "fragments_real": 4000000, "fragments_flown": 120, "seed": 3,
    "rings": {"width": 25, "to": 1600}, "sectors": 8,
    "site": {"latitude": 52.1, "longitude": 13.6},
    # A place given in metres, one on the map, one beyond the rings.
    "exposures": [{"name": "gate", "east": 120, "north": -40, "people": 4},
                  {"name": "farm", "latitude": 52.102, "longitude": 13.601, "area": 2},
                  {"name": "town", "east": 0, "north": 5000}],
}

HAZARDS = [{"name": "people"}, {"name": "vehicles", "energy": 500, "area": 10}]
GRID_SITE = {"latitude": 50.2, "longitude": 16.9, "north": "grid", "grid": "EPSG:32633"}
TOLERANCE_M = 0.1  # what the guide states for the chords


def run(*args):
    return subprocess.run([PROGRAM, *args], capture_output=True, timeout=600)


def no_constants(name):
    raise ValueError(f"{name} is not JSON")


def signed_area(ring):
    """Twice the area in the longitude-latitude plane: positive counterclockwise."""
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(ring, ring[1:]))


def check_rfc7946(test, collection):
    """The members and shapes RFC 7946 requires of what this file holds."""
    test.assertEqual(collection["type"], "FeatureCollection")
    test.assertNotIn("crs", collection)  # WGS 84 is implied; a crs member is gone from the RFC
    test.assertIsInstance(collection["features"], list)
    for feature in collection["features"]:
        test.assertEqual(feature["type"], "Feature")
        test.assertNotIn("crs", feature)
        test.assertIsInstance(feature["properties"], dict)
        geometry = feature["geometry"]
        if geometry is None:
            continue
        test.assertEqual(set(geometry), {"type", "coordinates"})
        if geometry["type"] == "Point":
            rings = [[geometry["coordinates"]] * 4]
        elif geometry["type"] == "LineString":
            rings = [geometry["coordinates"]]
        else:
            test.assertEqual(geometry["type"], "Polygon")
            rings = geometry["coordinates"]
            test.assertGreaterEqual(len(rings), 1)
        for i, ring in enumerate(rings):
            test.assertGreaterEqual(len(ring), 4)
            test.assertEqual(ring[0], ring[-1], "a linear ring closes on its first position")
            for position in ring:
                test.assertEqual(len(position), 2)
                lon, lat = position
                test.assertTrue(-180 <= lon <= 180 and -90 <= lat <= 90, position)
            if geometry["type"] == "Polygon":
                # Right-hand rule: the exterior counterclockwise, holes clockwise.
                test.assertEqual(signed_area(ring) > 0, i == 0, feature["properties"])


def distances_from(site, points):
    """The geodesic distance of each of POINTS from SITE, m."""
    lons, lats = zip(*points)
    return GEOD.inv([site[0]] * len(points), [site[1]] * len(points), lons, lats)[2]


def azimuth_after(azimuth, start):
    """AZIMUTH as degrees past START, in [-1e-6, 360 - 1e-6)."""
    past = (azimuth - start) % 360
    return past - 360 if past > 360 - 1e-6 else past


class Map(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        cls.runs = {}
        for name, changes in (("true", {}), ("grid", {"site": GRID_SITE}),
                              ("whole", {"sectors": 1, "site": {"latitude": -33.9, "longitude": 151.2}}),
                              ("listed", {"hazards": HAZARDS})):
            description = dict(FIELD, **changes)
            path = os.path.join(cls.dir, name + ".json")
            with open(path, "w") as f:
                json.dump(description, f)
            out = os.path.join(cls.dir, name)
            result = run("field", path, "--out", out, "--quiet")
            assert result.returncode == 0, result.stderr.decode()
            cls.runs[name] = (path, out, description)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def read(self, name, file):
        with open(os.path.join(self.runs[name][1], file), "rb") as f:
            return f.read()

    def collection(self, name):
        return json.loads(self.read(name, "rings.geojson"), parse_constant=no_constants)

    def features(self, name, kind):
        return [f for f in self.collection(name)["features"] if f["properties"]["kind"] == kind]

    def site(self, name):
        site = self.runs[name][2]["site"]
        return site["longitude"], site["latitude"]

    def grid_convergence(self, name):
        """The true azimuth of grid north at the site, from the projection itself."""
        site = self.runs[name][2]["site"]
        if site.get("north") != "grid":
            return 0.0
        to_grid = pyproj.Transformer.from_crs("EPSG:4326", site["grid"], always_xy=True)
        east, north = to_grid.transform(*self.site(name))
        lon, lat = to_grid.transform(east, north + 1, direction="INVERSE")
        return GEOD.inv(*self.site(name), lon, lat)[0]

    def test_structure_is_rfc_7946(self):
        for name in self.runs:
            with self.subTest(name):
                check_rfc7946(self, self.collection(name))

    def test_gdal_reads_every_feature_without_a_warning(self):
        if shutil.which("ogrinfo") is None:
            self.skipTest("GDAL's ogrinfo is not installed (make deps-test installs gdal-bin)")
        for name in self.runs:
            head = self.read_by_gdal(os.path.join(self.runs[name][1], "rings.geojson"))
            self.assertIn("Geometry: Unknown (any)", head)
            self.assertIn(f"Feature Count: {len(self.collection(name)['features'])}\n", head)

    def read_by_gdal(self, path):
        """The head of what ogrinfo says of every feature of PATH; not a word on standard error."""
        result = subprocess.run(["ogrinfo", "-ro", "-al", path], capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr, b"", path)
        return result.stdout[:2000].decode()

    def test_vertices_lie_at_their_radius_and_chords_within_the_tolerance(self):
        for name in self.runs:
            site = self.site(name)
            for feature in self.features(name, "cell"):
                p = feature["properties"]
                for ring in feature["geometry"]["coordinates"]:
                    radii = []
                    for lon, lat, distance in zip(*zip(*ring), distances_from(site, ring)):
                        if p["inner"] == 0 and (lon, lat) == site:
                            radii.append(0)
                            continue
                        radius = min((p["inner"], p["outer"]), key=lambda r: abs(distance - r))
                        self.assertLess(abs(distance - radius), 1e-3, f"{name} {p}")
                        radii.append(radius)
                    # The middle of each chord of an arc (straight in longitude and latitude)
                    # lies inside its circle by at most the tolerance.
                    chords = [(a, b, r) for a, b, r, s in zip(ring, ring[1:], radii, radii[1:]) if r == s > 0]
                    self.assertGreater(len(chords), 0)
                    middles = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2) for a, b, _ in chords]
                    for (_, _, radius), distance in zip(chords, distances_from(site, middles)):
                        self.assertTrue(radius - TOLERANCE_M <= distance <= radius + 1e-3, f"{name} {p}")

    def test_sector_edges_lie_at_their_bearings(self):
        for name in ("true", "grid"):
            lon0, lat0 = self.site(name)
            turn = self.grid_convergence(name)
            if name == "grid":
                self.assertGreater(abs(turn), 1, "the grid's north differs from true north here")
            for feature in self.features(name, "cell"):
                p = feature["properties"]
                ring = [v for v in feature["geometry"]["coordinates"][0] if v != [lon0, lat0]]
                lons, lats = zip(*ring)
                azimuths, _, _ = GEOD.inv([lon0] * len(ring), [lat0] * len(ring), lons, lats)
                start = p["bearing_from"] + turn
                past = [azimuth_after(a, start) for a in azimuths]
                width = p["bearing_to"] - p["bearing_from"]
                self.assertAlmostEqual(min(past), 0, delta=1e-6, msg=f"{name} {p}")
                self.assertAlmostEqual(max(past), width, delta=1e-6, msg=f"{name} {p}")

    def test_cells_carry_their_rings_csv_rows_by_the_same_names(self):
        for name in self.runs:
            rows = list(csv.DictReader(io.StringIO(self.read(name, "rings.csv").decode())))
            cells = [f["properties"] for f in self.features(name, "cell")]
            criteria = len(self.runs[name][2].get("hazards", [None]))
            self.assertEqual(len(rows), criteria * self.runs[name][2]["sectors"] * 1600 // 25)
            self.assertEqual(len(cells), len(rows))
            number = lambda k, v: v if k == "hazard" else float(v)
            for row, cell in zip(rows, cells):
                self.assertEqual(list(cell), ["kind", *row])
                self.assertEqual({k: number(k, v) for k, v in row.items()}, {k: cell[k] for k in row})

    def test_hfd_circles_are_the_summarys_at_their_radius(self):
        for name in self.runs:
            summary = json.loads(self.read(name, "summary.json"))
            criteria = summary.get("hazards", [dict(summary, name=None)])
            self.assertGreater(criteria[0]["hfd"]["low"], 0, "the test's field sets every figure")
            site = self.site(name)
            circles = [c for kind in ("hfd", "hfd_low", "hfd_high") for c in self.features(name, kind)]
            self.assertEqual(len(circles), 3 * len(criteria))
            for criterion in criteria:
                for kind, figure in (("hfd", "distance"), ("hfd_low", "low"), ("hfd_high", "high")):
                    [circle] = [c for c in circles if c["properties"]["kind"] == kind
                                and c["properties"].get("hazard") == criterion["name"]]
                    radius = criterion["hfd"][figure]
                    self.assertEqual(circle["properties"]["radius"], radius)
                    for unit in ("energy_J", "area_m2"):
                        self.assertEqual(circle["properties"][unit], criterion["hazard"][unit])
                    if radius == 0:
                        self.assertIsNone(circle["geometry"], "no ring at the limit: no circle")
                        continue
                    [ring] = circle["geometry"]["coordinates"]
                    self.assertLess(max(abs(d - radius) for d in distances_from(site, ring)), 1e-3)

    def test_places_and_risk_lines_are_the_summarys_where_they_stand(self):
        for name in self.runs:
            summary = json.loads(self.read(name, "summary.json"))
            criteria = summary.get("hazards", [dict(summary, name=None)])
            site, turn = self.site(name), self.grid_convergence(name)
            points = self.features(name, "exposure")
            lines = self.features(name, "risk")
            self.assertEqual(len(points), 3 * len(criteria))
            self.assertEqual(len(lines), 3 * len(criteria))
            for criterion in criteria:
                ours = [p for p in points if p["properties"].get("hazard") == criterion["name"]]
                for point, place in zip(ours, criterion["exposures"]):
                    properties = {k: v for k, v in point["properties"].items() if k not in ("kind", "hazard")}
                    self.assertEqual(properties, place)
                    azimuth, _, distance = GEOD.inv(*site, *point["geometry"]["coordinates"])
                    self.assertAlmostEqual(distance, place["distance"], delta=1e-3)
                    self.assertAlmostEqual(azimuth_after(azimuth, place["bearing"] + turn), 0, delta=1e-6)
                for line, level in zip([l for l in lines if l["properties"].get("hazard") == criterion["name"]],
                                       criterion["risk_rings"]["levels"]):
                    self.assertEqual(line["properties"]["p_struck"], level["p_struck"])
                    self.assertEqual(line["properties"]["distance"], level["distance"])
                    if level["distance"] == 0:
                        self.assertIsNone(line["geometry"])
                        continue
                    # Every vertex lies on one of the sectors' distances (the site for a sector with none).
                    radii = {s["distance"] for s in level["by_sector"]}
                    for d in distances_from(site, line["geometry"]["coordinates"]):
                        self.assertLess(min(abs(d - r) for r in radii), 1e-3)
            if shutil.which("ogrinfo"):
                result = subprocess.run(["ogrinfo", "-ro", "-al", "-where", "kind IN ('exposure', 'risk')",
                                         os.path.join(self.runs[name][1], "rings.geojson")],
                                        capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.count("  POINT ("), len(points))
                self.assertEqual(result.stdout.count("  LINESTRING ("),
                                 len([l for l in lines if l["geometry"] is not None]))

    def test_impact_points_lie_at_their_distance_and_bearing(self):
        path, out, _ = self.runs["grid"]
        impacts, points = os.path.join(self.dir, "impacts.csv"), os.path.join(self.dir, "impacts.geojson")
        result = run("field", path, "--out", os.path.join(self.dir, "again"), "--quiet",
                     "--impacts", impacts, "--impact-map", points)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        with open(impacts) as f:
            rows = [r for r in csv.DictReader(f) if r["result_check"] == "ok" and r["outcome"] == "landed"]
        with open(points) as f:
            collection = json.load(f, parse_constant=no_constants)
        check_rfc7946(self, collection)
        features = collection["features"]
        if shutil.which("ogrinfo"):
            self.assertIn(f"Geometry: Point\nFeature Count: {len(features)}\n", self.read_by_gdal(points))
        self.assertEqual([f["properties"]["fragment"] for f in features], [int(r["fragment"]) for r in rows])
        site, turn = self.site("grid"), self.grid_convergence("grid")
        azimuths, _, distances = GEOD.inv(*zip(*[site] * len(features)),
                                          *zip(*[f["geometry"]["coordinates"] for f in features]))
        for feature, row, azimuth, distance in zip(features, rows, azimuths, distances):
            p = feature["properties"]
            self.assertEqual(list(p), ["fragment", "east", "north", "distance", "bearing", "energy", "hazardous"])
            self.assertEqual({k: str(v) for k, v in p.items()}, {k: row[k] for k in p})
            self.assertAlmostEqual(distance, p["distance"], delta=1e-3)
            self.assertAlmostEqual(azimuth_after(azimuth, p["bearing"] + turn), 0, delta=1e-6)
        plain = os.path.join(self.dir, "plain.json")
        with open(plain, "w") as f:
            json.dump({k: v for k, v in FIELD.items() if k not in ("site", "exposures")}, f)
        result = run("field", plain, "--impact-map", points)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(),
                         f"fragtraj field: {plain}: --impact-map needs a \"site\" in the description\n")

    def test_a_split_field_merged_writes_the_same_map(self):
        path, out, _ = self.runs["grid"]
        parts = os.path.join(self.dir, "parts")
        for shard in (1, 2, 3):
            result = run("field", path, "--out", parts, "--shard", f"{shard}/3", "--quiet")
            self.assertEqual(result.returncode, 0, result.stderr.decode())
        merged = os.path.join(self.dir, "merged")
        result = run("field-merge", *(os.path.join(parts, f"part-{i}-of-3.json") for i in (2, 3, 1)),
                     "--out", merged)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        for file in ("rings.geojson", "rings.csv", "summary.json"):
            with open(os.path.join(merged, file), "rb") as f:
                self.assertEqual(f.read(), self.read("grid", file), file)

    def test_a_run_without_a_site_leaves_no_map_of_another_run(self):
        path, out, description = self.runs["whole"]
        folder = os.path.join(self.dir, "again")
        shutil.copytree(out, folder)
        plain = os.path.join(self.dir, "plain.json")
        with open(plain, "w") as f:
            json.dump({k: v for k, v in description.items() if k not in ("site", "exposures")}, f)
        result = run("field", plain, "--out", folder, "--quiet")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(sorted(os.listdir(folder)), ["rings.csv", "summary.json"])

    def test_a_bad_site_is_refused_in_one_line(self):
        path = os.path.join(self.dir, "bad.json")
        for site, error in (({"latitude": 91, "longitude": 0}, "site.latitude: must be from -90 to 90 degrees"),
                            ({"latitude": 50.2, "longitude": 16.9, "north": "grid", "grid": "EPSG:4326"},
                             "site.grid: \"EPSG:4326\" names no projected coordinate reference system PROJ knows"
                             " (e.g. EPSG:32633)")):
            with open(path, "w") as f:
                json.dump(dict(FIELD, site=site), f)
            result = run("field", path, "--out", os.path.join(self.dir, "bad"))
            self.assertEqual(result.returncode, 2)
            self.assertEqual(result.stderr.decode(), f"fragtraj field: {path}: {error}\n")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()

#!/usr/bin/python3
"""fragtraj field and field-merge through the real executable: bad descriptions
and bad shard sets refused in one line with status 2, the same bytes for every
thread count and split, and impacts that fragtraj batch reruns bit for bit."""

import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected")
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")

# Drag, wind and every drawn kind; a coarse step keeps it quick.
FIELD = {
    "entries": {"launch_y": "1", "step": "5"},
    "mass": {"mott": {"mu": 0.002, "from": 0.0005}},
    "speed": {"normal": {"mean": 1000, "sd": 80}},
    "elevation": {"zones": [[-10, 0, 1], [0, 20, 5], [20, 60, 3]]},
    "azimuth": {"uniform": {"from": 0, "to": 360}},
    "form_coefficient": {"normal": {"mean": 1.2, "sd": 0.1}},
    "wind": {"speed": 4, "direction": 300},
    "fragments_real": 3000, "fragments_flown": 503, "seed": 7,
    "rings": {"width": 10, "to": 1500}, "sectors": 8,
}


# Lengths as a person reads them: whole when whole, else to a tenth; the
# thousands apart by a narrow no-break space.
GAP = "\u202f"


def length(metres):
    return (f"{metres:,.0f}" if metres == round(metres) else f"{metres:,.1f}").replace(",", GAP)


def run(*args, cwd=None):
    return subprocess.run([PROGRAM, *args], capture_output=True, timeout=600, cwd=cwd)


class InFolder(unittest.TestCase):
    """A test in a temporary folder of its own, with its files by name."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, *names):
        return os.path.join(self.dir.name, *names)

    def write(self, name, text):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "w") as f:
            f.write(text)
        return self.path(name)

    def read(self, *names):
        with open(self.path(*names), "rb") as f:
            return f.read()


class Field(InFolder):
    def setUp(self):
        super().setUp()
        self.field_file = self.write("field.json", json.dumps(FIELD))

    def outputs(self, folder):
        return self.read(folder, "summary.json"), self.read(folder, "rings.csv")

    def field(self, *args, description=None):
        result = run("field", description or self.field_file, "--quiet", *args)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr, b"")
        return result

    def test_same_bytes_for_one_and_eight_threads_and_for_four_shards_merged(self):
        self.field("--out", self.path("one"), "--threads", "1")
        self.field("--out", self.path("eight"), "--threads", "8")
        self.field("--out", self.path("more"), "--threads", "10000000")  # the cores there are
        one = self.outputs("one")
        self.assertEqual(one, self.outputs("eight"))
        self.assertEqual(one, self.outputs("more"))
        for shard in range(1, 5):
            self.field("--out", self.path("parts"), "--shard", f"{shard}/4", "--threads", "3")
        self.assertEqual(sorted(os.listdir(self.path("parts"))),
                         [f"part-{i}-of-4.json" for i in range(1, 5)])
        parts = [self.path("parts", f"part-{i}-of-4.json") for i in (3, 1, 4, 2)]
        merged = run("field-merge", *parts, "--out", self.path("merged"))
        self.assertEqual(merged.returncode, 0, merged.stderr.decode())
        self.assertEqual(self.outputs("merged"), one)
        summary = json.loads(one[0])
        self.assertEqual(summary["counts"]["flown"], 503)
        self.assertEqual(summary["seed"], 7)

    def test_the_current_folder_is_the_default_output(self):
        result = run("field", self.field_file, "--quiet", cwd=self.dir.name)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertTrue(os.path.exists(self.path("summary.json")))
        self.assertTrue(os.path.exists(self.path("rings.csv")))

    def test_impacts_rerun_by_batch_bit_for_bit(self):
        # Each row's flight column has batch fly it as the field flew it.
        for flight in ("accurate", "calculator"):
            impacts = self.path(f"impacts-{flight}.csv")
            self.field("--out", self.path("out"), "--impacts", impacts,
                       description=self.write(f"{flight}.json", json.dumps(dict(FIELD, flight=flight))))
            rows = list(csv.DictReader(io.StringIO(self.read(impacts).decode())))
            self.assertEqual([int(r["fragment"]) for r in rows], list(range(503)))
            self.assertEqual({r["flight"] for r in rows}, {flight})
            batch = run("batch", impacts, "--quiet")
            self.assertEqual(batch.returncode, 0, batch.stderr.decode())
            records = list(csv.DictReader(io.StringIO(batch.stdout.decode())))
            self.assertEqual(len(records), len(rows))
            pairs = [("range", "range"), ("deflection", "deflection"), ("terminal_speed", "terminal_speed")]
            if flight == "accurate":
                pairs.append(("impact_speed", "impact_speed"))
            for row, record in zip(rows, records):
                self.assertEqual((record["fragment"], record["flight"]), (row["fragment"], flight))
                for mine, theirs in pairs:
                    self.assertEqual(row["result_" + mine], record[theirs],
                                     f"{flight}: fragment {row['fragment']} {theirs}")

    def test_bad_descriptions_are_one_line_naming_the_key_and_status_2(self):
        def changed(**keys):
            d = json.loads(json.dumps(FIELD))
            d.update(keys)
            return json.dumps(d)

        cases = [
            (changed(colour=1), "colour: unknown key"),
            (changed(fragments_flown=-3), "fragments_flown: must not be negative"),
            (changed(mass={"lognormal": {"median": 0.01}}), "mass.lognormal.sigma: missing"),
            (changed(azimuth={"uniform": {"from": 90, "to": 90}}),
             "azimuth.uniform: empty sector (to must exceed from)"),
            (changed(speed={"fixed": "fast"}), "speed.fixed: must be a number"),
            ("{\"mass\": ", "the text ends inside a JSON value (cut short?) (column 10)"),
            ("{\"fragments_real\": 1e999}", "fragments_real: a number out of range: 1e999"),
            ("{\"note\": " + "[" * 40000, "note" + "[0]" * 63 + ": nested deeper than 64 levels"),
            (changed(fragments_flown=1.5), "fragments_flown: must be a whole number"),
            ("{\"seed\": 1, \"seed\": 2}", "seed: given twice"),
            (changed(hazards=[]), "hazards: names no criterion"),
            (changed(hazard={"energy": 79}, hazards=[{"name": "a"}]),
             "hazards: given with \"hazard\": one criterion or a list of them, not both"),
            (changed(hazards=[{"name": "a"}, {"name": "a", "area": 9}]),
             "hazards[1].name: \"a\" is hazards[0].name again (names of criteria must differ in more than case"
             " or Unicode composition)"),
            (changed(hazard={"energy": 0}), "hazard.energy: must be positive"),
            (changed(hazards=[{"name": "a", "energy": 79, "area_ft2": 600}]),
             "hazards[0]: mixes SI keys (\"energy\", \"area\") with US ones (\"energy_ftlbf\", \"area_ft2\"):"
             " use one kind"),
            (changed(flight="exact"), "flight: must be \"accurate\" or \"calculator\""),
        ]
        for text, error in cases:
            description = self.write("bad.json", text)
            result = run("field", description, "--out", self.path("bad"))
            self.assertEqual(result.returncode, 2, text)
            self.assertEqual(result.stderr.decode(), f"fragtraj field: {description}: {error}\n")
            self.assertFalse(os.path.exists(self.path("bad", "summary.json")))
        result = run("field", self.path("missing.json"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("cannot read", result.stderr.decode())
        result = run("field", self.field_file, "--shard", "0/4")
        self.assertEqual(result.returncode, 2)

    def assertEqualRings(self, written, before):
        """The rings as they were, text for text, except the density's 95 %
        bounds: their inverse incomplete gamma is now Boost.Math's, whose
        last bit may differ from the bisection that wrote these."""
        bounds = ("density_low", "density_high")
        written, before = (list(csv.DictReader(io.StringIO(t.decode()))) for t in (written, before))
        self.assertEqual(len(written), len(before))
        for now, then in zip(written, before):
            for name in bounds:
                value, was = float(now.pop(name)), float(then.pop(name))
                self.assertLessEqual(abs(value - was), 4e-15 * was, name)
            self.assertEqual(now, then)

    def test_flown_by_the_calculator_the_outputs_are_those_before_criteria_and_flights(self):
        # Written by the program before a description could name its criteria
        # or its flight (the summary without the members that change with
        # the version or the description's text; the impacts without the
        # columns added since).
        def expected(name):
            with open(os.path.join(EXPECTED, f"small_field_{name}"), "rb") as f:
                return f.read()

        def rows(text, without=()):
            return [{k: v for k, v in row.items() if k not in without}
                    for row in csv.DictReader(io.StringIO(text.decode()))]

        with open(os.path.join(EXPECTED, "small_field.json")) as f:
            plain = dict(json.load(f), flight="calculator")
        named = dict(plain, hazard={"energy": 79, "area": 55.7})
        for description in (plain, named):
            folder = self.path("out", str(len(description)))
            self.field("--out", folder, "--impacts", self.path("impacts.csv"),
                       description=self.write("small.json", json.dumps(description)))
            self.assertEqualRings(self.read(folder, "rings.csv"), expected("rings.csv"))
            impacts = rows(self.read("impacts.csv"))
            self.assertEqual({row.pop("flight") for row in impacts}, {"calculator"})
            for row in impacts:
                self.assertEqual(row.pop("result_impact_speed"),
                                 row["result_terminal_speed"] if row["outcome"] == "landed" else "")
            self.assertEqual(impacts, rows(expected("impacts.csv")))
            summary = json.loads(self.read(folder, "summary.json"))
            self.assertEqual(summary.pop("flight"), "calculator")
            for member in ("program_version", "description", "description_hash"):
                summary.pop(member)
            before = json.loads(expected("summary.json"))
            before.pop("description_hash")
            # Members added since say nothing for a description without their keys.
            for member in set(summary) - set(before):
                if member != "risk_rings":  # worked out from the same cells
                    self.assertIn(summary.pop(member), (None, []), member)
                else:
                    summary.pop(member)
            self.assertEqual(list(summary.items()), list(before.items()))

    def test_merge_names_a_missing_repeated_or_foreign_shard(self):
        for shard in (1, 2, 3):
            self.field("--out", self.path("parts"), "--shard", f"{shard}/3")
        other = json.loads(json.dumps(FIELD))
        other["seed"] = 8
        self.field("--out", self.path("other"), "--shard", "2/3",
                   description=self.write("other.json", json.dumps(other)))
        self.field("--out", self.path("calculator"), "--shard", "2/3",
                   description=self.write("calculator.json", json.dumps(dict(FIELD, flight="calculator"))))
        part = lambda folder, i: self.path(folder, f"part-{i}-of-3.json")
        cases = [
            ([part("parts", 1), part("parts", 3)], "shard 2 of 3 missing"),
            ([part("parts", 1), part("parts", 2), part("parts", 2), part("parts", 3)],
             f"{part('parts', 2)}: shard 2 of 3 given twice (also {part('parts', 2)})"),
            ([part("parts", 1), part("other", 2), part("parts", 3)],
             f"{part('other', 2)}: from another field"),
            ([part("parts", 1), part("calculator", 2), part("parts", 3)],
             f"{part('calculator', 2)}: flown by the calculator, {part('parts', 1)} by the accurate flight\n"),
            ([self.field_file], f"{self.field_file}: not a partial field result"),
        ]
        for parts, error in cases:
            result = run("field-merge", *parts, "--out", self.path("merged"))
            self.assertEqual(result.returncode, 2, error)
            line = result.stderr.decode()
            self.assertTrue(line.startswith(f"fragtraj field-merge: {error}"), line)
            self.assertEqual(line.count("\n"), 1, line)
            self.assertFalse(os.path.exists(self.path("merged", "summary.json")))


class SummaryOnScreen(InFolder):
    """The lines field and field-merge end with, case by case."""

    def small_field(self, **keys):
        with open(os.path.join(EXPECTED, "small_field.json")) as f:
            return dict(json.load(f), flight="calculator", **keys)

    def told(self, command, *args):
        result = run(command, *args, "--out", self.path(command))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return result.stderr.decode()

    def test_the_summary_lines_of_each_kind_of_run(self):
        # The worked example, cut to a few fragments: its figures, as its summary.json holds them.
        with open(os.path.join(EXAMPLES, "shell_field.json")) as f:
            worked = dict(json.load(f), fragments_flown=1000)

        def worked_lines(summary):
            hfd, counts = summary["hfd"], summary["counts"]
            at = hfd["set_by"]
            sector = at["sector"] * 45
            placed = counts["landed"] - counts["not_placed"]
            unresolved = f", {counts['unresolved']} unresolved" if counts["unresolved"] else ""
            return "".join([
                f"{counts['flown']} fragments flown by the accurate flight to rtol {summary['rtol']:g},"
                f" {placed} placed{unresolved}\n",
                f"HFD {length(hfd['distance'])} m, 95 % interval {length(hfd['low'])} to {length(hfd['high'])} m"
                " (≥ 79 J, one per 55.7 m²)\n",
                f"  set by ring {length(at['ring_inner'])} to {length(at['ring_outer'])} m, sector {at['sector']}"
                f" ({sector:g} to {sector + 45:g}°): {at['hazardous_flown']} hazardous fragment"
                f"{'' if at['hazardous_flown'] == 1 else 's'} flown there\n",
                f"  {counts['hazardous']} hazardous fragments placed\n",
                f"farthest placed fragment: {length(summary['max_distance'])} m\n",
                *(f"warning: {w}\n" for w in summary["warnings"]),
            ])

        warned = (
            "60 fragments flown by the calculator, 60 placed\n"
            f"HFD 850 m, 95 % interval 0 to 1{GAP}000 m (≥ 79 J, one per 55.7 m²)\n"
            "  set by ring 800 to 850 m, sector 1 (90 to 180°): 1 hazardous fragment flown there\n"
            "  21 hazardous fragments placed\n"
            "farthest placed fragment: 827.5 m\n"
            "warning: the HFD is set by 1 flown hazardous fragments (fewer than 10): fly more fragments\n"
            "warning: the upper end of the HFD interval reaches rings.to: widen the rings\n")
        # A name is the description's text, its UTF-8 kept (control characters are refused).
        walker = "Fu\u00dfg\u00e4nger"
        named = (
            "60 fragments flown by the calculator, 60 placed\n"
            f"HFD Fußgänger: 700 m, 95 % interval 0 to 1{GAP}000 m (≥ 79 J, one per 20 m²)\n"
            "  set by ring 650 to 700 m, sector 0 (0 to 90°): 2 hazardous fragments flown there\n"
            "  21 hazardous fragments placed\n"
            "HFD cars: 0 m, 95 % interval 0 to 800 m (≥ 500 J, one per 10 m²)\n"
            "  no cell reaches the limit\n"
            "  0 hazardous fragments placed\n"
            "farthest placed fragment: 827.5 m\n"
            "warning: Fußgänger: the HFD is set by 2 flown hazardous fragments (fewer than 10):"
            " fly more fragments\n"
            "warning: Fußgänger: the upper end of the HFD interval reaches rings.to: widen the rings\n")
        cases = [
            ("the worked example", worked, worked_lines),
            ("a run with warnings", self.small_field(), lambda summary: warned),
            ("two named criteria", self.small_field(hazards=[{"name": walker, "area": 20},
                                                              {"name": "cars", "energy": 500, "area": 10}]),
             lambda summary: named),
        ]
        for name, description, lines in cases:
            with self.subTest(name):
                path = self.write("field.json", json.dumps(description))
                told = self.told("field", path, "--threads", "2")
                summary = json.loads(self.read("field", "summary.json"))
                self.assertEqual(told, lines(summary))
                self.assertNotIn("\x1b", told)
                for shard in (1, 2):
                    note = self.told("field", path, "--shard", f"{shard}/2")
                    flown = description["fragments_flown"] // 2
                    self.assertEqual(note, f"part-{shard}-of-2.json: {flown} of the "
                                           f"{description['fragments_flown']} fragments flown;"
                                           " fragtraj field-merge of all 2 parts gives the HFD\n")
                parts = [self.path("field", f"part-{shard}-of-2.json") for shard in (1, 2)]
                self.assertEqual(self.told("field-merge", *parts), told)
                self.assertEqual(self.told("field-merge", *parts, "--quiet"), "")

    def test_us_units_convert_the_summary_and_leave_the_files_si(self):
        with open(os.path.join(EXAMPLES, "shell_field.json")) as f:
            worked = dict(json.load(f), fragments_flown=1000)
        path = self.write("field.json", json.dumps(worked))
        si = self.told("field", path)
        si_files = self.read("field", "summary.json"), self.read("field", "rings.csv")
        us = self.told("field", path, "--units", "us")
        self.assertEqual((self.read("field", "summary.json"), self.read("field", "rings.csv")), si_files)

        si, us = si.replace(GAP, ""), us.replace(GAP, "")
        hfd_m = [float(x) for x in re.match(r"HFD ([0-9.]+) m, 95 % interval ([0-9.]+) to ([0-9.]+) m",
                                             si.splitlines()[1]).groups()]
        hfd_ft = [float(x) for x in re.match(r"HFD ([0-9.]+) ft, 95 % interval ([0-9.]+) to ([0-9.]+) ft",
                                              us.splitlines()[1]).groups()]
        for metres, feet in zip(hfd_m, hfd_ft):
            self.assertAlmostEqual(feet, metres / 0.3048, delta=0.05)  # to a tenth of a foot
        self.assertIn("(≥ 58.2674 ft·lbf, one per 599.55 ft²)", us)  # 79 J and 55.7 m²
        farthest_m = float(re.search(r"farthest placed fragment: ([0-9.]+) m", si).group(1))
        farthest_ft = float(re.search(r"farthest placed fragment: ([0-9.]+) ft", us).group(1))
        self.assertAlmostEqual(farthest_ft, farthest_m / 0.3048, delta=0.2)
        self.assertEqual(len(us.splitlines()), len(si.splitlines()))

    def test_a_criterion_in_feet_and_foot_pounds_is_the_same_in_si(self):
        with open(os.path.join(EXAMPLES, "shell_field.json")) as f:
            worked = dict(json.load(f), fragments_flown=1000)
        path = self.write("field.json", json.dumps(dict(worked, hazard={"energy_ftlbf": 58, "area_ft2": 600})))
        us = self.told("field", path, "--units", "us")
        self.assertIn("(≥ 58 ft·lbf, one per 600 ft²)", us)
        criterion = json.loads(self.read("field", "summary.json"))["hazard"]
        self.assertEqual(round(criterion["energy_J"], 1), 78.6)
        self.assertEqual(round(criterion["area_m2"], 2), 55.74)
        self.assertAlmostEqual(criterion["energy_J"], 58 * 0.3048 * 0.45359237 * 9.80665, places=12)
        self.assertAlmostEqual(criterion["area_m2"], 600 * 0.3048 ** 2, places=12)
        self.told("field", path, "--shard", "1/2")
        self.told("field", path, "--shard", "2/2")
        parts = [self.path("field", f"part-{shard}-of-2.json") for shard in (1, 2)]
        self.assertEqual(self.told("field-merge", *parts, "--units", "us"), us)


class OutputFolder(InFolder):
    def test_a_folder_named_through_a_missing_one_is_refused_and_nothing_made(self):
        description = self.write("field.json", json.dumps({**FIELD, "fragments_flown": 20}))
        result = run("field", description, "--quiet", "--out", "a/../b", cwd=self.dir.name)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(),
                         "fragtraj field: cannot use a/../b as the output folder: a does not exist\n")
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["field.json"])
        os.mkdir(self.path("a"))  # with a there, a/../b is b
        self.assertEqual(run("field", description, "--quiet", "--out", "a/../b", cwd=self.dir.name).returncode, 0)
        self.assertEqual(sorted(os.listdir(self.path("b"))), ["rings.csv", "summary.json"])


class LargeRuns(InFolder):
    """A run of years or of gigabytes says so on standard error before it
    starts; the test stops it once that line is there."""

    def first_line_of(self, description):
        path = self.write("field.json", json.dumps(description))
        process = subprocess.Popen([PROGRAM, "field", path, "--out", self.path("out")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            return process.stderr.readline().decode()
        finally:
            process.kill()
            process.wait()
            process.stderr.close()

    def test_a_long_or_large_run_is_estimated_before_it_starts(self):
        years = {**FIELD, "fragments_flown": 10**12}
        self.assertRegex(self.first_line_of(years),
                         r"^fragtraj field: 1000000000000 fragments: about \d+ (years|d \d+ h) on \d+ threads,"
                         r" and about [0-9.]+ kB of outputs\n$")
        # 2500 rings × 3600 sectors on a map: some 5 GB, whatever the time.
        wide = {**FIELD, "fragments_flown": 10, "rings": {"width": 1, "to": 2500}, "sectors": 3600,
                "site": {"latitude": 52.1, "longitude": 13.6}}
        self.assertRegex(self.first_line_of(wide), r"^fragtraj field: 10 fragments: about [45]\.\d GB of outputs\n$")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()

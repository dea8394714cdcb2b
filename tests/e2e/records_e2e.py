#!/usr/bin/python3
"""One record schema through the real program: for every command that writes
records, in CSV and in JSON Lines, a value that is not there is an empty cell
or null, and a number that is not finite is inf, -inf or nan (the same as
strings in JSON) - for a refused case, one with no landing, a stopped run and
non-finite results alike. The CSV and the JSON Lines of one run say the same."""

import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None

TEN_RESULTS = ["range", "y_at_range", "departure_angle", "time_of_flight", "terminal_speed",
               "terminal_angle", "deflection", "vertex_x", "vertex_y", "ballistic_coefficient"]
NO_RUN = TEN_RESULTS + ["steps"]

# name: (the case, extra options)
SCENARIOS = {
    "refused case": ("0 0 45 800 15 21 760 .5 1 .01 7800 0 0 x", []),
    "no landing": ("0 0 45 800 15 21 0 .5 1 .01 7800 0 0 10", []),  # no air pressure
    "stopped": ("0 0 45 800 15 21 760 .5 1 -.01 7800 0 0 10", ["--on-fault", "stop"]),
    "non-finite": ("0 0 45 800 15 21 760 .5 1 .01 0 0 0 10", []),  # a fragment of no density
}

NO_MAXIMUM = {"absent": ["best_angle", "max_range"] + NO_RUN, "status": "no_landing"}
NO_SOLUTION = {"absent": ["value", "limit_value", "limit_range", "status"] + NO_RUN,
               "solution": "no_landing"}
# command: scenario: what the case's record must hold. "absent" fields are
# empty or null; other names give the field's exact text ("nan" a string in JSON).
EXPECTED = {
    "batch": {
        "refused case": {"absent": NO_RUN, "status": "refused"},
        "no landing": {"status": "ended", "range": "nan", "time_of_flight": "nan"},
        "stopped": {"absent": TEN_RESULTS, "status": "stopped", "steps": "0"},
        "non-finite": {"status": "ended", "range": "nan", "ballistic_coefficient": "inf"},
    },
    "maxrange": {
        "refused case": {"absent": ["best_angle", "max_range"] + NO_RUN, "status": "refused",
                         "runs": "0"},
        "no landing": NO_MAXIMUM,
        "stopped": NO_MAXIMUM,
        "non-finite": NO_MAXIMUM,
    },
    "solve": {
        "refused case": {"absent": ["value", "solution", "limit_value", "limit_range", "path"]
                         + NO_RUN, "status": "refused"},
        "no landing": NO_SOLUTION,
        "stopped": NO_SOLUTION,
        "non-finite": NO_SOLUTION,
    },
}
EXPECTED["table"] = EXPECTED["batch"]
# The range curve of maxrange says why there is no maximum.
CURVE = {
    "no landing": {"status": "ended", "range": "nan"},
    "stopped": {"absent": ["range", "time_of_flight", "terminal_speed", "impact_energy"],
                "status": "stopped"},
    "non-finite": {"status": "ended", "range": "nan", "impact_energy": "nan"},
}
COMMAND_OPTIONS = {"batch": [], "table": ["--every", "1000"], "maxrange": [],
                   "solve": ["--for", "speed", "--range", "600"]}


def run(*args):
    result = subprocess.run([PROGRAM, *args], capture_output=True, timeout=600, text=True)
    return result


def csv_records(text):
    return list(csv.DictReader(io.StringIO(text)))


def json_records(text):
    return [json.loads(line) for line in text.splitlines()]


def as_text(value):
    """A JSON value as its CSV cell: null empty, faults code:statement:step."""
    if value is None:
        return ""
    if isinstance(value, list):
        return ";".join(f"{f['code']}:{f['statement']}:{f['step']}" for f in value)
    return value if isinstance(value, str) else json.dumps(value)


class Holds:
    """Checks of one record against what a scenario expects."""

    def __init__(self, test):
        self.test = test

    def csv(self, record, expected, label):
        for name in expected.get("absent", []):
            self.test.assertEqual(record[name], "", f"{label}: {name}")
        for name, text in expected.items():
            if name != "absent":
                self.test.assertEqual(record[name], text, f"{label}: {name}")

    def json(self, record, expected, label):
        for name in expected.get("absent", []):
            self.test.assertIsNone(record[name], f"{label}: {name}")
        for name, text in expected.items():
            if name == "absent":
                continue
            value = record[name]
            if text in ("inf", "-inf", "nan"):
                self.test.assertEqual(value, text, f"{label}: {name} is a string")
            else:
                self.test.assertEqual(as_text(value), text, f"{label}: {name}")


class EveryCommandEveryFormat(unittest.TestCase):
    def records(self, command, case, options, fmt, *more):
        result = run(command, *COMMAND_OPTIONS[command], *options, "--format", fmt,
                     "--case", case, *more)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        rows = csv_records(result.stdout) if fmt == "csv" else json_records(result.stdout)
        if command == "table":
            rows = [r for r in rows if r["record"] == "result"]
        self.assertEqual(len(rows), 1, result.stdout)
        return rows[0]

    def test_absent_and_non_finite_values(self):
        holds = Holds(self)
        for command, scenarios in EXPECTED.items():
            for scenario, expected in scenarios.items():
                case, options = SCENARIOS[scenario]
                label = f"{command}, {scenario}"
                with self.subTest(command=command, scenario=scenario):
                    in_csv = self.records(command, case, options, "csv")
                    in_json = self.records(command, case, options, "jsonl")
                    holds.csv(in_csv, expected, label + ", csv")
                    holds.json(in_json, expected, label + ", jsonl")
                    # The two formats say the same, field by field; a table's
                    # result row leaves the step columns empty in CSV, out in JSON.
                    self.assertEqual([k for k in in_csv if k in in_json],
                                     [k for k in in_json if k != "report"])
                    for name, cell in in_csv.items():
                        self.assertEqual(as_text(in_json.get(name)), cell, f"{label}: {name}")

    def test_the_range_curve_rows(self):
        holds = Holds(self)
        with tempfile.TemporaryDirectory() as folder:
            for scenario, expected in CURVE.items():
                case, options = SCENARIOS[scenario]
                for fmt in ("csv", "jsonl"):
                    path = os.path.join(folder, "curve." + fmt)
                    result = run("maxrange", *options, "--format", fmt, "--curve", path,
                                 "--angles", "10:12", "--case", case)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    with open(path, encoding="utf-8") as f:
                        text = f.read()
                    rows = csv_records(text) if fmt == "csv" else json_records(text)
                    self.assertEqual(len(rows), 3)
                    for row in rows:
                        check = holds.csv if fmt == "csv" else holds.json
                        check(row, expected, f"curve, {scenario}, {fmt}")


class FieldImpacts(unittest.TestCase):
    """Fragments flown through air of no pressure never land: the calculator's
    results are nan, the accurate flight has none, and where they came down
    is not there."""

    def test_fragments_that_never_land(self):
        description = {
            "entries": {"launch_y": "1", "air_temperature": "15", "pressure": "0",
                        "humidity": ".5", "density": "7800", "step": "10"},
            "mass": {"fixed": 0.01}, "speed": {"fixed": 800},
            "elevation": {"zones": [[10, 20, 1]]}, "azimuth": {"uniform": {"from": 0, "to": 360}},
            "form_coefficient": {"fixed": 1},
            "fragments_real": 4, "fragments_flown": 4, "seed": 1,
            "rings": {"width": 10, "to": 100}, "sectors": 4,
        }
        for flight, result in (("calculator", "nan"), ("accurate", "")):
            with tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "field.json")
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(dict(description, flight=flight), f)
                impacts = os.path.join(folder, "impacts.csv")
                done = run("field", path, "--out", folder, "--impacts", impacts, "--quiet")
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(impacts, encoding="utf-8") as f:
                    rows = csv_records(f.read())
            self.assertEqual(len(rows), 4)
            for row in rows:
                self.assertEqual((row["flight"], row["outcome"]), (flight, "ended"))
                self.assertEqual(row["result_range"], result, flight)
                for name in ("east", "north", "distance", "bearing", "energy", "result_impact_speed"):
                    self.assertEqual(row[name], "", name)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()

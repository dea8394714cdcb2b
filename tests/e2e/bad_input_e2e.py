#!/usr/bin/python3
"""Bad input through the real executable, each case under an address-space
limit and a time bound: endless or huge inputs, deep and wide JSON, numbers
out of range, faults of every kind in every reader. Each ends with its status
and its one line, never a crash or memory grown past the limit; the table
with each run's peak memory is printed for the record."""

import json
import os
import subprocess
import sys
import tempfile
import threading
import unittest

PROGRAM = None
SANITIZED = os.environ.get("FRAGTRAJ_SANITIZED") == "1"
TIME_LIMIT = 120

STANDARD = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"
ENTRY_NAMES = ["launch_x", "launch_y", "angle", "speed", "air_temperature",
               "propellant_temperature", "pressure", "humidity", "form_coefficient", "mass",
               "density", "range_wind", "cross_wind", "step"]
GOOD = dict(zip(ENTRY_NAMES, STANDARD.split()))
GOOD_LINE = json.dumps(GOOD)[:-1]  # the object without its closing brace
FIELD = {
    "mass": {"fixed": 0.01}, "speed": {"fixed": 800}, "elevation": {"uniform": {"from": 20, "to": 70}},
    "fragments_real": 300, "fragments_flown": 30, "seed": 1, "rings": {"width": 50, "to": 600},
}


def run(args, folder):
    """Status, standard error and peak resident memory (KB, by /usr/bin/time)
    of one run, under ulimit -v 512000 (the sanitizer's shadow memory needs
    more: no limit there) and a time bound."""
    limit = "" if SANITIZED else "ulimit -v 512000 && "
    peak_file = os.path.join(folder, "peak")
    child = subprocess.Popen(["sh", "-c", limit + 'exec /usr/bin/time -q -o "$0" -f %M "$@"', peak_file,
                              PROGRAM, *args], cwd=folder, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        _, err = child.communicate(timeout=TIME_LIMIT)
    finally:
        child.kill()
    with open(peak_file) as f:
        peak = int(f.read().split()[-1])
    return child.returncode, err.decode(errors="replace"), peak


class BadInput(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="fragtraj-bad-input-")
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def write(self, name, text):
        with open(self.path(name), "wb") as f:
            f.write(text.encode() if isinstance(text, str) else text)
        return name

    def fifo(self, name, chunk, total):
        """A FIFO that a thread fills with TOTAL bytes of CHUNK, then closes."""
        os.mkfifo(self.path(name))

        def feed():
            try:
                with open(self.path(name), "wb") as f:
                    for _ in range(total // len(chunk)):
                        f.write(chunk)
            except (BrokenPipeError, OSError):
                pass  # the reader refused it and went away
        threading.Thread(target=feed, daemon=True).start()
        return name

    def cases(self):
        header = ",".join(ENTRY_NAMES)
        deep = "[" * 50000 + "]" * 50000
        partial_dir = self.path("shards")
        subprocess.run([PROGRAM, "field", self.write("field.json", json.dumps(FIELD)), "--shard", "1/1",
                        "--out", partial_dir, "--quiet"], cwd=self.folder.name, check=True)
        forged = json.load(open(os.path.join(partial_dir, "part-1-of-1.json")))
        forged["counts"]["landed"] = -1
        halves = self.path("halves")
        for shard in ("1/2", "2/2"):
            subprocess.run([PROGRAM, "field", "field.json", "--shard", shard, "--out", halves, "--quiet"],
                           cwd=self.folder.name, check=True)
        with open(os.path.join(halves, "part-2-of-2.json")) as f:
            other_version = json.load(f)
        other_version["program_version"] = "9\x1b[2J"
        return [
            # (name, args, status, what the one line says)
            ("batch /dev/zero", ["batch", "/dev/zero"], 2, "/dev/zero: no text (it begins with NUL bytes)"),
            ("batch cases in UTF-16", ["batch", self.write("wide.csv", (header + "\n").encode("utf-16"))], 2,
             "wide.csv: text in UTF-16 or UTF-32, not UTF-8: save it as UTF-8"),
            ("field a description in UTF-16", ["field", self.write("wide.json", json.dumps(FIELD).encode("utf-16-le"))],
             2, "wide.json: text in UTF-16 or UTF-32, not UTF-8: save it as UTF-8"),
            ("batch a 20 MB line of commas", ["batch", self.write("commas.csv", "," * 20_000_000 + "\n")], 2,
             "commas.csv:1: a line longer than 1048576 bytes"),
            ("batch a FIFO of 64 MB without a line end",
             ["batch", self.fifo("endless", b"x" * 65536, 64 << 20)], 2, "endless:1: a line longer"),
            ("batch an unclosed quote", ["batch", self.write("quote.csv", f"{header}\n{STANDARD.replace(' ', ',')[:-1]}\"1\n{STANDARD.replace(' ', ',')}\n")],
             2, "quote.csv:2: a quoted field whose closing quote never comes"),
            ("batch JSON nested 50 000 deep", ["batch", self.write("deep.jsonl", GOOD_LINE + ', "x": ' + deep + "}\n")],
             1, "deep.jsonl:1: x[0][0]"),
            ("table JSON nested 50 000 deep", ["table", "deep.jsonl"], 1, "nested deeper than 64 levels"),
            ("maxrange JSON nested 50 000 deep", ["maxrange", "deep.jsonl"], 1, "nested deeper than 64 levels"),
            ("solve JSON nested 50 000 deep", ["solve", "--for", "speed", "--range", "600", "deep.jsonl"], 1,
             "nested deeper than 64 levels"),
            ("batch an object of 10^5 members",
             ["batch", self.write("wide.jsonl", json.dumps({str(i): 0 for i in range(100000)}, separators=(",", ":")) + "\n")],
             1, "wide.jsonl:1: an object with more than 1024 members"),
            ("batch a key twice", ["batch", self.write("twice.jsonl", GOOD_LINE + ', "angle": 30}\n')], 1,
             "twice.jsonl:1: angle: given twice"),
            ("batch NaN", ["batch", self.write("nan.jsonl", GOOD_LINE + ', "x": NaN}\n')], 1,
             "nan.jsonl:1: x: NaN and Infinity are not JSON numbers"),
            ("batch bad UTF-8", ["batch", self.write("utf8.jsonl", GOOD_LINE.encode() + b', "x": "\xff"}\n')], 1,
             "utf8.jsonl:1: x: not UTF-8"),
            ("batch a line cut short", ["batch", self.write("cut.jsonl", GOOD_LINE + "\n")], 1,
             "cut.jsonl:1: the text ends inside a JSON value (cut short?)"),
            ("batch 1e999", ["batch", self.write("huge.jsonl", GOOD_LINE + ', "x": 1e999}\n')], 1,
             "huge.jsonl:1: x: a number out of range: 1e999"),
            ("batch JSON Lines of arrays", ["batch", self.write("arrays.jsonl", "[1, 2]\n")], 1,
             "arrays.jsonl:1: a JSON array, not an object"),
            ("batch a carried column named range",
             ["batch", self.write("clash.csv", f"range,{header}\n1,{STANDARD.replace(' ', ',')}\n")], 2,
             "clash.csv: column \"range\" is a name of the output's own fields"),
            ("maxrange --grid mass twice", ["maxrange", "--grid", "mass=1:2:3", "--grid", "mass=3:4:2",
                                            "--case", STANDARD], 2, "mass is gridded twice"),
            ("solve --range -1", ["solve", "--for", "speed", "--range", "-1", "--case", STANDARD], 2,
             "--range: expected a distance in m"),
            ("field /dev/zero", ["field", "/dev/zero"], 2, "/dev/zero: not a field description"),
            ("field a FIFO of 64 MB of blanks", ["field", self.fifo("blanks", b" " * 65536, 64 << 20)], 2,
             "blanks: larger than 33554432 bytes, the most a field description may hold"),
            ("field 1e999", ["field", self.write("f1.json", '{"fragments_real": 1e999}')], 2,
             "f1.json: fragments_real: a number out of range: 1e999"),
            ("field 40 000 [ in note", ["field", self.write("f2.json", '{"note": ' + "[" * 40000)], 2,
             "f2.json: note[0][0]"),
            ("field 1.5 fragments", ["field", self.write("f3.json", json.dumps({**FIELD, "fragments_flown": 1.5}))],
             2, "f3.json: fragments_flown: must be a whole number"),
            ("field-merge /dev/zero", ["field-merge", "/dev/zero"], 2, "/dev/zero: not a partial field result"),
            ("field-merge a negative count",
             ["field-merge", self.write("forged.json", json.dumps(forged)), "--out", "merged"], 2,
             "forged.json: counts.landed: must not be negative"),
            ("field-merge a part of a version with a control byte",
             ["field-merge", os.path.join("halves", "part-1-of-2.json"),
              self.write("other.json", json.dumps(other_version)), "--out", "merged"], 2,
             "other.json: written by fragtraj 9\\x1B[2J, "),
        ]

    def test_every_bad_input_ends_with_its_status_and_one_line(self):
        rows = []
        for name, args, status, line in self.cases():
            with self.subTest(name):
                code, err, peak = run(args, self.folder.name)
                rows.append((name, code, peak, err.strip()[:110]))
                self.assertEqual(code, status, err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn(line, err)
                self.assertNotIn("Sanitizer", err)
        self.assertFalse(os.path.exists(self.path("merged")))
        print("\n%-44s %6s %9s  %s" % ("case", "status", "peak KB", "its line"))
        for name, code, peak, err in rows:
            print("%-44s %6d %9d  %s" % (name, code, peak, err))


class QuotedEntry(unittest.TestCase):
    """A refused entry is quoted alike by every reader of entries: in double
    quotes, a quote, a backslash, a control byte and every byte past ASCII
    written as \\xHH, so the line shows where the text ends and carries no
    raw byte to the terminal."""

    TEXTS = [  # (the entry as given, as every message quotes it)
        ('7"60', r'"7\x2260"'),
        ("7\\60", r'"7\x5C60"'),
        ("7\x1b60", r'"7\x1B60"'),
        ("7\u00b0", r'"7\xC2\xB0"'),
    ]

    def test_batch_and_a_field_description_quote_a_refused_entry_alike(self):
        folder = tempfile.TemporaryDirectory(prefix="fragtraj-quoted-")
        self.addCleanup(folder.cleanup)
        at = ENTRY_NAMES.index("air_temperature")
        for given, quoted in self.TEXTS:
            cells = STANDARD.split()
            cells[at] = '"' + given.replace('"', '""') + '"'  # one CSV cell
            inputs = {
                "cases.csv": ",".join(ENTRY_NAMES) + "\n" + ",".join(cells) + "\n",
                "cases.jsonl": json.dumps({**GOOD, "air_temperature": given}) + "\n",
                "field.json": json.dumps({**FIELD, "entries": {"air_temperature": given}}),
            }
            for name, text in inputs.items():
                with open(os.path.join(folder.name, name), "w", encoding="utf-8") as f:
                    f.write(text)
            runs = [(["batch", "--quiet", "cases.csv"], 1), (["batch", "--quiet", "cases.jsonl"], 1),
                    (["field", "--quiet", "field.json"], 2)]
            for args, status in runs:
                with self.subTest(given=given, reader=args[-1]):
                    code, err, _ = run(args, folder.name)
                    self.assertEqual(code, status, err)
                    self.assertIn(": " + quoted + " is not a number\n", err)
                    self.assertTrue(err.rstrip("\n").isprintable(), err)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

#!/usr/bin/python3
"""The headless commands through the real executable: batch's report rows
against the pipe display's screen, table against closed forms, the same bytes
for any thread count, case files of every shape, exit statuses, and the
command line's options."""

import csv
import io
import json
import math
import os
import pty
import subprocess
import sys
import tempfile
import threading
import unittest

PROGRAM = None

STANDARD = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"
ENTRY_NAMES = ["launch_x", "launch_y", "angle", "speed", "air_temperature",
               "propellant_temperature", "pressure", "humidity", "form_coefficient", "mass",
               "density", "range_wind", "cross_wind", "step"]
HEADER = ",".join(ENTRY_NAMES)
RESULT_HEADER = ("range,y_at_range,departure_angle,time_of_flight,terminal_speed,terminal_angle,"
                 "deflection,vertex_x,vertex_y,ballistic_coefficient,steps,status,faults,fault_count,"
                 "check,check_notes,warnings,range_difference,time_difference,speed_difference,"
                 "flight,rtol,impact_speed,rejected_steps,evaluations,drag,drag_digest")


def without_display():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "FRAGTRAJ_DISPLAY"):
        env.pop(name, None)
    return env


def fragtraj(*args, stdin=None, env=None, timeout=600):
    """Runs the program; returns (status, stdout text, stderr text)."""
    result = subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, timeout=timeout,
                            env=env or without_display())
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def csv_file(folder, rows, name="cases.csv", header=HEADER):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(header + "\n" + "".join(",".join(row.split()) + "\n" for row in rows))
    return path


def pipe_report(texts, answer, answers):
    """Rows 11-19 of the pipe display's final screen for the keys of a user who
    types TEXTS and answers every box with ANSWER (ANSWERS keys after the last
    entry). A stray answer key typed into an entry is refused there, so one is
    also typed after the density, where the fragment's box would come."""
    keys = "".join(t + "\n" for t in texts[:11]) + answer
    keys += "".join(t + "\n" for t in texts[11:]) + answer * answers
    result = subprocess.run([PROGRAM], input=keys.encode(), capture_output=True, timeout=600,
                            env=without_display())
    rows = result.stdout.decode().split("--- screen ---\n", 1)[1].split("\n")[:25]
    if not any("RESULTS:" in row for row in rows):
        return None
    report = []
    for row in rows[10:19]:
        text = row[24:]
        if len(text) > 48 and text[48] == "\u2551":  # the frame's right edge, unless a value covers it
            text = text[:48] + " " + text[49:]
        report.append(text.rstrip())
    return report


class TiedToTheScreen(unittest.TestCase):
    """batch --format jsonl gives the report rows the calculator shows."""

    CASES = [
        ("standard", STANDARD),
        ("winds", "0 0 30 600 15 21 760 .5 1 .01 7800 2 3 1"),
        ("heavy and flat", "0 0 10 1000 15 21 760 .5 1 10 7800 0 0 1"),
        ("coarse step over the vertex", "0 0 45 800 15 21 760 .5 1 .01 7800 4 0 10"),
        ("light, cold and high", "0 120 60 300 -10 0 700 .8 1.2 .001 2700 -3 -5 .5"),
        ("fault 124: negative mass", "0 0 45 800 15 21 760 .5 1 -.01 7800 0 0 1"),
        ("fault 143: no air-relative speed", "20 0 0 800.1 15 21 760 .5 1 .01 7800 800.1 0 1"),
        ("fault 194: air below absolute zero", "0 0 45 50 -300 21 760 .5 1 .01 7800 0 0 1"),
        ("fault 197: above the atmosphere", "0 0 89 3000 15 21 760 0 1 1000 7800 0 0 10"),
        ("not a number: zero mass", "0 0 45 800 15 21 760 .5 1 0 7800 0 0 1"),
        ("infinite coefficient: zero density", "0 0 45 800 15 21 760 .5 1 .01 0 0 0 1"),
        ("mended: state not a number", "0 0 89 700 15 21 760 .5 1.5 .001 7800 0 0 .1"),
        ("mended: step of 0", "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 0"),
        ("mended: backward step within 10 m", "10 0 45 800 15 21 760 .5 1 .01 7800 0 0 -1"),
        ("mended: step too small to move x", "5 0 45 800 15 21 760 .5 1 .01 7800 0 0 1e-7"),
    ]

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        path = csv_file(cls.folder.name, [case for _, case in cls.CASES])
        cls.records = {}
        for policy in ("continue", "stop"):
            status, out, err = fragtraj("batch", "--format", "jsonl", "--on-fault", policy, path)
            cls.records[policy] = [json.loads(line) for line in out.splitlines()]
            cls.statuses = getattr(cls, "statuses", {})
            cls.statuses[policy] = status

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_every_fault_statement_and_loop_end_is_in_the_table(self):
        seen = {f["statement"] for r in self.records["continue"] for f in r["faults"]}
        self.assertEqual(seen, {124, 143, 194, 197})
        statuses = [r["status"] for r in self.records["continue"]]
        self.assertEqual(statuses.count("ended"), 7)
        self.assertEqual(self.statuses["continue"], 0)
        self.assertEqual(self.statuses["stop"], 1)
        self.assertTrue(any("NAN" in row or "INF" in row
                            for r in self.records["continue"] for row in r["report"]))

    def test_yes_to_every_box_gives_the_screens_rows(self):
        for (name, case), record in zip(self.CASES, self.records["continue"]):
            with self.subTest(name):
                self.assertEqual(record["report"],
                                 pipe_report(case.split(), "y", record["fault_count"] + 1))

    def test_no_to_the_first_box_gives_the_screens_rows_or_none(self):
        for (name, case), record in zip(self.CASES, self.records["stop"]):
            with self.subTest(name):
                shown = pipe_report(case.split(), "n", 1)
                if record["status"] == "stopped":
                    self.assertIsNone(shown)
                    self.assertEqual(record["report"], [])
                    self.assertEqual(len(record["faults"]), 1)
                else:
                    self.assertEqual(record["report"], shown)


def table_rows(*args):
    status, out, err = fragtraj("table", *args)
    assert status == 0, err
    rows = list(csv.DictReader(io.StringIO(out)))
    return [r for r in rows if r["record"] == "step"], [r for r in rows if r["record"] == "result"]


class AgainstClosedForms(unittest.TestCase):
    G = 9.80665

    def test_vacuum_parabola_and_time(self):
        # No drag (form coefficient 0), from the ground; theta as the model forms it.
        for angle, speed, step in ((45, 100, 1), (30, 250, 0.5), (70, 60, 0.1)):
            with self.subTest(angle=angle, speed=speed, step=step):
                case = f"0 0 {angle} {speed} 15 21 760 .5 0 .01 7800 0 0 {step}"
                steps, results = table_rows("--case", case)
                self.assertEqual(results[0]["status"], "landed")
                theta = angle * 3.141592654 / 180
                horizontal = speed * math.cos(theta)
                for n, row in enumerate(steps, start=1):
                    x, y, t = float(row["x"]), float(row["y"]), float(row["t"])
                    exact_y = x * math.tan(theta) - self.G * x * x / (2 * horizontal ** 2)
                    exact_t = x / horizontal
                    # The launch state's roundings, then one or two per step.
                    scale = (2 * n + 4) * 2.0 ** -24
                    self.assertLessEqual(abs(y - exact_y), scale * max(abs(exact_y), x), row)
                    self.assertLessEqual(abs(t - exact_t), scale * exact_t, row)
                self.assertEqual(int(results[0]["steps"]), len(steps))

    def test_flat_fire_speed_decays_exponentially(self):
        # Angle 0 from 1 m at standard air (15 C, 760 mm, dry): the slope stays
        # near 0, so du/dx = -K u with K = BC * 2.7189e-4 and u = u0 e^(-K x).
        steps, results = table_rows("--case", "0 1 0 800 15 21 760 0 1 10 7800 0 0 1")
        k = float(results[0]["ballistic_coefficient"]) * 2.7189e-4
        self.assertGreater(len(steps), 200)
        for row in steps:
            x, u = float(row["x"]), float(row["u"])
            # Left out of the closed form: the air's density at up to 1 m
            # (about 1e-4 of K) and the slope's part of the speed (p^2 < 1e-4).
            self.assertAlmostEqual(u / (800 * math.exp(-k * x)), 1, delta=1e-4, msg=row)

    def test_every_nth_step_keeps_the_first_the_vertex_and_the_last(self):
        all_steps, _ = table_rows("--case", STANDARD)
        kept, results = table_rows("--every", "100", "--case", STANDARD)
        numbers = [int(r["step_number"]) for r in kept]
        vertex = [int(r["step_number"]) for r in all_steps if "vertex" in r["mark"]]
        last = int(all_steps[-1]["step_number"])
        self.assertEqual(last, int(results[0]["steps"]))
        self.assertEqual(all_steps[-1]["mark"], "last")
        expected = sorted({1, last, *vertex, *range(100, last + 1, 100)})
        self.assertEqual(numbers, expected)
        by_number = {r["step_number"]: r for r in all_steps}
        for row in kept:
            self.assertEqual(row, by_number[row["step_number"]])

    def test_vertex_and_last_rows_are_what_the_report_rounds(self):
        steps, results = table_rows("--case", "0 0 30 600 15 21 760 .5 1 .01 7800 2 3 1")
        vertex = [r for r in steps if "vertex" in r["mark"]][-1]
        result = results[0]
        self.assertAlmostEqual(float(vertex["ground_x"]), float(result["vertex_x"]), delta=0.05)
        self.assertAlmostEqual(float(vertex["y"]), float(result["vertex_y"]), delta=0.005)
        self.assertEqual(float(steps[-1]["cross_deflection"]), float(result["deflection"]))
        self.assertAlmostEqual(float(steps[-1]["t"]), float(result["time_of_flight"]), delta=0.005)


class SameBytes(unittest.TestCase):
    def test_one_thread_and_many_give_the_same_bytes(self):
        rows = []
        for i in range(240):
            rows.append(f"{i % 7} {i % 3 * 10} {5 + i % 80} {100 + 37 * i % 900} 15 21 760 .5 1 "
                        f"{('.01', '-.01', '1', '10g')[i % 4]} 7800 {i % 5 - 2} {i % 3} {(1, 10, .5)[i % 3]}")
            if i % 60 == 1:  # a heavy piece thrown high: a hundred times the others' steps
                rows.append("0 400 70 1100 15 21 650 .5 .5 5 7800 0 0 .5")
        with tempfile.TemporaryDirectory() as folder:
            path = csv_file(folder, rows)
            for command in (["batch"], ["batch", "--format", "jsonl"], ["table", "--every", "7"]):
                one = fragtraj(*command, "--threads", "1", path)
                self.assertEqual(one[0], 1)  # the 10g cases are refused
                # More threads than the machine has are its cores, silently.
                for threads in ("8", "999999999"):
                    with self.subTest(command=command, threads=threads):
                        self.assertEqual(fragtraj(*command, "--threads", threads, path), one)


class CaseFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, data, name="cases"):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_file_shapes_give_the_same_records(self):
        row = ",".join(STANDARD.split())
        reference = fragtraj("batch", "--case", STANDARD)[1].splitlines()[1]
        shapes = {
            "CR LF": f"id,{HEADER}\r\nA,{row}\r\n",
            "byte-order mark": f"\ufeffid,{HEADER}\nA,{row}\n",
            "blank lines": f"\n\nid,{HEADER}\n\n\nA,{row}\n\n",
            "quoted fields": f'id,{HEADER}\n"A",' + ",".join(f'"{v}"' for v in STANDARD.split()) + "\n",
        }
        for name, text in shapes.items():
            with self.subTest(name):
                status, out, err = fragtraj("batch", self.write(text.encode()))
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(out.splitlines(), [f"id,{HEADER},{RESULT_HEADER}", "A," + reference])

    def test_carried_columns_and_quotes_go_through(self):
        path = self.write(f'note,{HEADER},id\n"a, ""b""",{",".join(STANDARD.split())},7\n'.encode())
        status, out, _ = fragtraj("batch", path)
        record = list(csv.reader(io.StringIO(out)))[1]
        self.assertEqual(record[:2], ['a, "b"', "7"])
        status, out, _ = fragtraj("batch", "--format", "jsonl", path)
        self.assertEqual(json.loads(out)["note"], 'a, "b"')

    def test_json_lines_from_standard_input(self):
        case = dict(zip(ENTRY_NAMES, STANDARD.split()))
        case["id"] = {"run": 1}
        status, out, _ = fragtraj("batch", "-", stdin=("\n" + json.dumps(case) + "\n").encode())
        self.assertEqual(status, 0)
        record = list(csv.DictReader(io.StringIO(out)))[0]
        self.assertEqual(record["id"], '{"run":1}')
        self.assertEqual(record["range"], "625.27")

    def test_refused_cells_are_one_line_each_and_the_rest_runs(self):
        rows = [STANDARD, STANDARD.replace(" .01 ", " 10g "), STANDARD.replace(" 45 ", " +3 "),
                STANDARD.replace(" 800 ", ' "1,5" '), STANDARD]
        path = csv_file(self.folder.name, rows)
        status, out, err = fragtraj("batch", path)
        self.assertEqual(status, 1)
        self.assertEqual(err.splitlines(), [
            f'fragtraj batch: {path}:3: column 10 (mass): "10g" is not a number',
            f'fragtraj batch: {path}:4: column 3 (angle): "+3" is not a number',
            f'fragtraj batch: {path}:5: column 4 (speed): "1,5" is not a number'])
        statuses = [r["status"] for r in csv.DictReader(io.StringIO(out))]
        self.assertEqual(statuses, ["landed", "refused", "refused", "refused", "landed"])

    def test_set_replaces_an_entry_in_every_case(self):
        path = csv_file(self.folder.name, [STANDARD, STANDARD.replace(" .01 ", " 10g ")])
        status, out, err = fragtraj("batch", "--set", "mass=.02", "--set", "step=10", path)
        self.assertEqual((status, err), (0, ""))
        records = list(csv.DictReader(io.StringIO(out)))
        self.assertEqual([(r["mass"], r["step"]) for r in records], [(".02", "10")] * 2)
        alone = fragtraj("batch", "--case", STANDARD.replace(" .01 ", " .02 ")[:-1] + "10")[1]
        self.assertEqual(list(csv.DictReader(io.StringIO(alone)))[0]["range"], records[1]["range"])

    def test_a_million_rows_stream_through(self):
        # Cheap cases (a step of 0 ends after one step); the output is read as it comes.
        count = 10 ** 6
        process = subprocess.Popen([PROGRAM, "batch", "--threads", "4", "-"], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, env=without_display())
        def feed():
            process.stdin.write(f"id,{HEADER}\n".encode())
            row = ",".join(STANDARD.split()[:13]) + ",0\n"
            for start in range(0, count, 10000):
                process.stdin.write("".join(f"{i},{row}" for i in range(start, start + 10000)).encode())
            process.stdin.close()

        writer = threading.Thread(target=feed)
        writer.start()
        process.stdout.readline()
        expected = 0
        for line in process.stdout:
            self.assertTrue(line.startswith(f"{expected},".encode()), line)
            expected += 1
        writer.join()
        process.stdout.close()
        self.assertEqual(process.wait(), 0)
        self.assertEqual(expected, count)


class ExitStatuses(unittest.TestCase):
    def test_usage_errors_are_one_line_and_status_2(self):
        with tempfile.TemporaryDirectory() as folder:
            no_mass = csv_file(folder, ["0 0 45 800 15 21 760 .5 1 7800 0 0 1"],
                               header=HEADER.replace("mass,", ""))
            cases = [
                (["--bogus"], "--bogus"),
                (["frobnicate"], "frobnicate"),
                (["batch", "--format", "xml", "--case", STANDARD], "xml"),
                (["batch", os.path.join(folder, "missing.csv")], "No such file"),
                (["batch", no_mass], "no column for mass"),
                (["batch", "--set", "weight=1", "--case", STANDARD], "--set"),
                (["batch", "--case", "0 0 45"], "--case: expected fourteen texts"),
                (["table", "--every", "0", "--case", STANDARD], "--every"),
                (["batch", "--threads", "0", "--case", STANDARD], "--threads"),
                (["maxrange", "--tolerance", "x", "--case", STANDARD],
                 "--tolerance: expected a number above 0, not x"),
            ]
            for args, named in cases:
                with self.subTest(args=args):
                    status, out, err = fragtraj(*args)
                    self.assertEqual(status, 2)
                    self.assertEqual(out, "")
                    self.assertEqual(len(err.splitlines()), 1, err)
                    self.assertIn(named, err)
                    # The line names the command whose options were wrong.
                    command = "fragtraj " + args[0] if args[0] in ("batch", "table", "maxrange") \
                        else "fragtraj"
                    self.assertTrue(err.startswith(command + ": "), err)

    def test_unexpected_arguments_in_the_order_typed_with_what_a_typo_meant(self):
        # CLI11 lists them last first, and named no near command or option.
        cases = [
            (["feild", "x.json"], "fragtraj: The following arguments were not expected: feild x.json;"
                                  " did you mean field?"),
            (["field", "x.json", "--otu", "out"], "fragtraj field: The following arguments were not"
                                                  " expected: --otu out; did you mean --out?"),
            (["maxrange", "--case", STANDARD, "--angels=0:45"], "fragtraj maxrange: The following"
                                                                " argument was not expected: --angels=0:45;"
                                                                " did you mean --angles?"),
            (["--dispaly", "pipe"], "fragtraj: The following arguments were not expected: --dispaly pipe;"
                                    " did you mean --display?"),
            (["batch", "--case", STANDARD, "one", "two", "three"],
             "fragtraj batch: The following arguments were not expected: two three"),
            (["xyz"], "fragtraj: The following argument was not expected: xyz"),
        ]
        for args, line in cases:
            with self.subTest(args=args):
                status, out, err = fragtraj(*args)
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(err, line + f" (see {line.split(':')[0]} --help)\n")

    def test_stopped_case_is_status_1_and_ran_cases_0(self):
        negative_mass = STANDARD.replace(" .01 ", " -.01 ")
        self.assertEqual(fragtraj("batch", "--case", negative_mass)[0], 0)
        self.assertEqual(fragtraj("batch", "--on-fault", "stop", "--case", negative_mass)[0], 1)
        self.assertEqual(fragtraj("batch", "--case", STANDARD[:-1] + "0")[0], 0)  # ended

    def test_write_error_is_one_line_and_status_2(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([PROGRAM, "table", "--case", STANDARD], stdout=full,
                                    stderr=subprocess.PIPE, env=without_display(), timeout=600)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(),
                         "fragtraj table: cannot write standard output: No space left on device\n")

    def test_reader_that_goes_away_ends_quietly_with_0(self):
        cases = ["--case", STANDARD] * 2000
        process = subprocess.Popen([PROGRAM, "table", *cases], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=without_display())
        process.stdout.readline()
        process.stdout.close()
        self.assertEqual(process.wait(timeout=600), 0)
        self.assertEqual(process.stderr.read(), b"")


def run_on_terminal(*args, stdout_too=False, until=None):
    """Runs with standard error (and standard output) on a pseudo-terminal;
    returns the exit status and what the terminal got. With UNTIL, the run is
    stopped once the terminal got that text."""
    main, side = pty.openpty()
    process = subprocess.Popen([PROGRAM, *args], stdout=side if stdout_too else subprocess.DEVNULL,
                               stderr=side, env=without_display())
    os.close(side)
    shown = b""
    while until is None or until.encode() not in shown:
        try:
            data = os.read(main, 4096)
        except OSError:
            break
        if not data:
            break
        shown += data
    if until is not None:
        process.kill()
    os.close(main)
    return process.wait(), shown.decode()


class OnATerminal(unittest.TestCase):
    def run_on_terminal(self, *args):
        status, shown = run_on_terminal(*args)
        self.assertEqual(status, 0)
        return shown

    def test_no_control_byte_from_the_input_reaches_a_terminal(self):
        texts = STANDARD.split()
        texts[13] = "1\x1b[2J"
        texts[0] = "\x07\xc2\x9b"
        status, shown = run_on_terminal("batch", "--case", " ".join(texts),
                                        stdout_too=True)
        self.assertEqual(status, 1)
        self.assertIn("\\x1B[2J", shown)
        for control in ("\x1b", "\x07", "\x9b"):
            self.assertNotIn(control, shown)

    # Forty cases at a step of 0.01 m (62 600 steps each): well over a second.
    SLOW = ["--threads", "1"] + ["--case", STANDARD[:-1] + ".01"] * 40

    def test_progress_line_on_a_terminal_after_a_second(self):
        self.assertIn("cases/s", self.run_on_terminal("batch", *self.SLOW))

    def test_a_fields_progress_line_counts_fragments(self):
        field = {"mass": {"fixed": 0.01}, "speed": {"fixed": 800},
                 "elevation": {"uniform": {"from": 0, "to": 60}}, "fragments_real": 100,
                 "fragments_flown": 10**9, "seed": 1, "rings": {"width": 10, "to": 3000}}
        with tempfile.TemporaryDirectory() as folder:
            description = os.path.join(folder, "field.json")
            with open(description, "w") as f:
                json.dump(field, f)
            _, shown = run_on_terminal("field", description, "--threads", "1", "--out", folder,
                                       until=" fragments/s")
        self.assertRegex(shown, r"\rfragtraj field: \d+ fragments, \d+ fragments/s")
        self.assertNotIn("cases", shown)

    def test_quiet_or_not_a_terminal_shows_none(self):
        self.assertEqual(self.run_on_terminal("batch", "--quiet", *self.SLOW), "")
        self.assertEqual(fragtraj("batch", *self.SLOW)[2], "")


class Options(unittest.TestCase):
    def test_help_version_and_display(self):
        standard_keys = "".join(t + "\n" for t in STANDARD.split()).encode()
        pipe_screen = subprocess.run([PROGRAM], input=standard_keys, capture_output=True,
                                     env=without_display()).stdout.decode()
        cases = [
            # args, environment, stdin, status, in stdout, in stderr
            (["--help"], {}, b"", 0, "batch", ""),
            (["batch", "--help"], {}, b"", 0, "--on-fault", ""),
            (["table", "--help"], {}, b"", 0, "--every", ""),
            (["--version"], {}, b"", 0, "fragtraj ", ""),
            (["--display", "pipe"], {}, standard_keys, 0, pipe_screen, ""),
            ([], {"FRAGTRAJ_DISPLAY": "pipe"}, standard_keys, 0, pipe_screen, ""),
            (["--display", "terminal"], {}, standard_keys, 1, "", "terminal display cannot start"),
            (["--display", "window"], {}, standard_keys, 1, "", "window display cannot start"),
            (["--display", "tv"], {}, b"", 2, "", "tv"),
        ]
        for args, extra, stdin, status, out_part, err_part in cases:
            with self.subTest(args=args, env=extra):
                env = without_display()
                env.update(extra)
                got_status, out, err = fragtraj(*args, stdin=stdin, env=env)
                self.assertEqual(got_status, status, err)
                self.assertIn(out_part, out)
                if err_part:
                    self.assertEqual(len(err.splitlines()), 1, err)
                    self.assertIn(err_part, err)
                else:
                    self.assertEqual(err, "")

    def test_help_fits_a_screen_and_names_the_displays_commands_and_manual(self):
        _, out, _ = fragtraj("--help")
        self.assertLessEqual(len(out.splitlines()), 40)
        for word in ("window", "terminal", "pipe", "batch", "table", "man"):
            self.assertIn(word, out)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)

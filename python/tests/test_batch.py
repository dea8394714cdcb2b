"""fragtraj.batch: the same results as one run per case, for every thread
count and every way of giving the cases; the errors name what is wrong."""

import pickle
import threading

import numpy as np
import pytest

import fragtraj
from conftest import CASES, case

SINGLE_RESULTS = [name for name in fragtraj.RESULT_NAMES if name != "deflection"]
# The columns after the entries: the results, the run's course, its check and warnings.
RESULT_COLUMNS = list(fragtraj.RESULT_NAMES) + ["steps", "status", "faults", "fault_count",
                                                "check", "check_notes", "warnings",
                                                "range_difference", "time_difference",
                                                "speed_difference", "flight", "rtol",
                                                "impact_speed", "rejected_steps", "evaluations",
                                                "drag", "drag_digest"]


def varied_cases(count, seed=7):
    """COUNT realistic cases, some of them faulting, as numeric columns."""
    rng = np.random.default_rng(seed)
    columns = {name: np.full(count, float(text)) for name, text in case().items()}
    columns["angle"] = rng.uniform(-5, 89, count)
    columns["speed"] = rng.uniform(50, 1200, count)
    columns["mass"] = rng.choice([-0.01, 0.001, 0.01, 0.1, 1.0], count)
    columns["launch_y"] = rng.uniform(0, 30, count)
    columns["range_wind"] = rng.uniform(-10, 10, count)
    columns["cross_wind"] = rng.uniform(-10, 10, count)
    columns["step"] = rng.choice([1.0, 5.0, 10.0], count)
    return columns


def same_bits(a, b):
    return np.asarray(a).tobytes() == np.asarray(b).tobytes()


def assert_same_results(out, results):
    """OUT (batch columns) holds exactly the RESULTS of single runs."""
    for name in SINGLE_RESULTS:
        expected = np.array([np.nan if r.status == "stopped" else getattr(r, name)
                             for r in results], dtype=np.float32)
        assert same_bits(out[name], expected), name
    deflection = np.array([np.nan if r.status == "stopped" else r.deflection for r in results])
    assert same_bits(out["deflection"], deflection)
    assert list(out["steps"]) == [r.steps for r in results]
    assert list(out["status"]) == [r.status for r in results]
    assert [list(f) for f in out["faults"]] == [r.faults for r in results]


@pytest.mark.parametrize("on_fault", ["continue", "stop"])
def test_batch_is_one_run_per_case_for_any_thread_count(on_fault, capfd):
    columns = varied_cases(600)
    rows = [{name: columns[name][i] for name in columns} for i in range(600)]
    results = [fragtraj.run(**row, on_fault=on_fault) for row in rows]
    assert {r.status for r in results} >= {"landed"}
    assert any(r.faults for r in results)
    capfd.readouterr()
    # More threads than cores run on the cores there are, without a word.
    for threads in (1, 8, None, 10**12):
        assert_same_results(fragtraj.batch(columns, threads=threads, on_fault=on_fault), results)
    assert capfd.readouterr().err == ""


def test_progress_runs_in_parts_with_the_same_columns(capsys):
    columns = varied_cases(2500, seed=11)  # three parts, faults in each
    plain = fragtraj.batch(columns, on_fault="stop")
    shown = fragtraj.batch(columns, on_fault="stop", progress=True)
    assert list(shown) == list(plain)
    for name in plain:
        if name == "faults":
            assert list(shown[name]) == list(plain[name])
            assert {i // 1000 for i, f in enumerate(plain[name]) if f} == {0, 1, 2}
        else:
            assert same_bits(shown[name], plain[name]) or list(shown[name]) == list(plain[name])
    assert "2500/2500" in capsys.readouterr().err


def test_the_cases_table_in_batch_equals_run():
    for on_fault in ("continue", "stop"):
        rows = [values for values, _ in CASES.values()]
        out = fragtraj.batch(rows, threads=4, on_fault=on_fault)
        assert_same_results(out, [fragtraj.run(**row, on_fault=on_fault) for row in rows])


def test_every_form_of_cases_gives_the_same_columns():
    texts = ["10", "30", "&H2D", '"60"']
    columnar = {**case(), "angle": texts, "id": ["a", "b", "c", "d"]}
    rows = [{**case(), "angle": angle, "id": name} for angle, name in zip(texts, "abcd")]
    structured = np.array([(45.0 + i, 800.0) for i in range(3)],
                          dtype=[("angle", "f8"), ("speed", "f4")])
    from_rows = fragtraj.batch(rows)
    for out in (fragtraj.batch(columnar), fragtraj.batch(columnar, as_frame=True)):
        assert list(out.keys())[:2] == ["id", "launch_x"]
        assert list(out.keys())[-len(RESULT_COLUMNS):] == RESULT_COLUMNS
        assert list(out["id"]) == ["a", "b", "c", "d"]
        assert same_bits(np.asarray(out["range"]), from_rows["range"])
    assert list(from_rows["angle"]) == [10, 30, 45, 60]
    frame_in = fragtraj.batch(fragtraj.batch(columnar, as_frame=True)[list(fragtraj.ENTRY_NAMES)])
    assert same_bits(frame_in["range"], from_rows["range"])
    base = {k: v for k, v in case().items() if k not in ("angle", "speed")}
    out = fragtraj.batch({**base, **{name: structured[name] for name in ("angle", "speed")}})
    assert same_bits(out["range"], fragtraj.batch(
        {**base, "angle": [45, 46, 47], "speed": 800}, threads=1)["range"])


def test_scalars_broadcast_and_a_lone_case_is_one_row():
    out = fragtraj.batch(case())
    assert len(out["range"]) == 1 and out["range"][0] == fragtraj.run(**case()).range
    out = fragtraj.batch({**case(), "mass": np.array([0.01, 0.02])})
    assert list(out["speed"]) == [800, 800] and len(out["status"]) == 2


def test_no_cases_give_empty_columns():
    for cases in ([], {**case(), "angle": []}):
        out = fragtraj.batch(cases)
        assert list(out)[-len(RESULT_COLUMNS):] == RESULT_COLUMNS
        assert all(len(column) == 0 for column in out.values())


@pytest.mark.parametrize("cases, error, words", [
    ({**case(), "angle": [1, 2, 3], "speed": [1, 2]}, ValueError, ["angle has 3", "speed has 2"]),
    ({**case(), "angle": np.zeros((2, 2))}, ValueError, ["angle", "shape"]),
    ({**case(), "mass": ["0.01", "10g"]}, ValueError, ["mass", "case 1", "'10g'"]),
    ({**case(), "range": [1.0]}, ValueError, ["range", "name of the results"]),
    ({**case(), "faults": "none"}, ValueError, ["faults"]),
    ({**case(), "mass": [0.01, None]}, TypeError, ["mass", "case 1", "NoneType"]),
    ({**case(), "humidity": np.array([True])}, TypeError, ["humidity", "bool"]),
    ({k: v for k, v in case().items() if k != "step"}, TypeError, ["step"]),
    ([case(), {k: v for k, v in case().items() if k != "speed"}], TypeError, ["case 1", "speed"]),
    ([case(), 3], TypeError, ["case 1", "int"]),
    ("0 0 45", TypeError, ["mapping"]),
    ({**case(), "mass": np.ma.masked_array([0.01, 0.02], mask=[True, False])}, TypeError,
     ["mass", "masked"]),
])
def test_bad_cases_are_named(cases, error, words):
    with pytest.raises(error) as raised:
        fragtraj.batch(cases)
    for word in words:
        assert word in str(raised.value)


@pytest.mark.parametrize("threads, error", [(0, ValueError), (-2, ValueError),
                                            (2.0, TypeError), (True, TypeError)])
def test_bad_thread_counts_are_refused(threads, error):
    with pytest.raises(error, match="threads"):
        fragtraj.batch(case(), threads=threads)


def test_eight_python_threads_at_once_give_the_serial_results():
    columns = varied_cases(200, seed=11)
    rows = [{name: columns[name][i] for name in columns} for i in range(200)]
    serial_runs = [fragtraj.run(**row) for row in rows]
    serial_batch = fragtraj.batch(columns, threads=1)
    paths = fragtraj.table(**rows[0]).rows
    barrier = threading.Barrier(8)
    failures = []

    def work(index):
        try:
            barrier.wait()
            if index % 2:
                out = fragtraj.batch(columns, threads=2)
                for name in fragtraj.RESULT_NAMES:
                    assert same_bits(out[name], serial_batch[name]), name
            else:
                for row, expected in zip(rows, serial_runs):
                    got = fragtraj.run(**row)
                    assert got.report == expected.report and got.faults == expected.faults
                assert same_bits(fragtraj.table(**rows[0]).rows, paths)
        except Exception as error:  # reported by the main thread
            failures.append(error)

    workers = [threading.Thread(target=work, args=(i,)) for i in range(8)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    assert failures == []


def test_a_frame_shows_the_numbers_the_records_print():
    # pandas showed the single 625.27 as 625.270020: the double it widens to.
    frame = fragtraj.batch({**case(), "angle": ["45", "23"], "cross_wind": "3"}, as_frame=True)
    shown = repr(frame[["range", "time_of_flight", "terminal_speed", "deflection"]])
    records = fragtraj.batch({**case(), "angle": ["45", "23"], "cross_wind": "3"})
    assert shown.split() == ["range", "time_of_flight", "terminal_speed", "deflection",
                             "0", "625.27", "17.59", "44", str(records["deflection"][0]),
                             "1", "717.62", "11.35", "41", str(records["deflection"][1])]
    assert "625.270020" not in repr(frame) and "625.27" in repr(frame["range"])
    assert "625.27" in frame.to_string() and "625.27<" in frame._repr_html_()
    assert frame["range"].dtype == np.float32 and frame["range"][0] == np.float32(625.27)
    assert type(pickle.loads(pickle.dumps(frame))) is type(frame)  # for Dask
    from fragtraj._frames import shortest_text
    for value, text in [(np.float32(625.27), "625.27"), (np.float32(44), "44"), (0.07, "0.07"),
                        (np.float32(1e-45), "1e-45"), (float("nan"), "nan"), (-0.0, "-0")]:
        assert shortest_text(value) == text


def test_the_guides_sweep_picks_its_worst_angle_among_ok_runs_only():
    # An ordinary fragment at a coarse step: its steepest runs never come back
    # down, and np.nanargmax over every range picked one of them (42350416 m at 89.25°).
    odd = {**case(), "speed": "524.4728", "form_coefficient": "1.5077825", "mass": ".0022934732",
           "step": "10"}
    out = fragtraj.batch({**odd, "angle": np.arange(0, 90.25, 0.25)})
    assert out["check"][np.nanargmax(out["range"])] != "ok"
    ranges = np.where(out["check"] == "ok", out["range"], np.nan)  # the guide's recipe
    best = np.nanargmax(ranges)
    assert out["check"][best] == "ok"
    worst = fragtraj.maxrange(**odd)
    assert worst.max_range - 10 <= out["range"][best] <= worst.max_range

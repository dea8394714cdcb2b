"""Every record type's fields come from one table in the core: the commands'
CSV headers and JSON keys, the NumPy columns, the stubs and the help list the
same names in the same order."""

import ast
import json
import os
import subprocess

import fragtraj
from fragtraj._interpreter import load_core

_core = load_core()
HERE = os.path.dirname(os.path.abspath(__file__))
STUBS = os.path.join(os.path.dirname(fragtraj.__file__), "__init__.pyi")
EXECUTABLE = os.environ.get("FRAGTRAJ_EXECUTABLE", "fragtraj")
CASE = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"


def command(*args):
    return subprocess.run([EXECUTABLE, *args], capture_output=True, text=True, check=False).stdout


def stub_properties(class_name):
    tree = ast.parse(open(STUBS, encoding="utf-8").read())
    for node in tree.body:
        if isinstance(node, ast.ClassDef) and node.name == class_name:
            return [item.name for item in node.body if isinstance(item, ast.FunctionDef)
                    and any(getattr(d, "id", "") == "property" for d in item.decorator_list)]
    raise AssertionError(f"no class {class_name} in the stubs")


def test_the_case_record_is_one_list_everywhere():
    entries = list(_core.entry_names)
    results = list(_core.result_names)
    csv_header = command("batch", "--case", CASE).splitlines()[0].split(",")
    json_keys = list(json.loads(command("batch", "--format", "jsonl", "--case", CASE)))
    columns = list(fragtraj.batch({k: [v] for k, v in fragtraj.example_case().items()}))
    all_fields = [name for name, _, _, _ in _core.result_fields]
    assert csv_header == entries + results
    assert json_keys == entries + all_fields
    assert columns == entries + results
    assert list(fragtraj.run(**fragtraj.example_case()).as_dict()) == results
    # Every result field is a property of Result, in the stubs too.
    assert [p for p in stub_properties("Result") if p != "entries"] == all_fields
    assert all(isinstance(getattr(_core.Result, name), property) for name in all_fields)


def test_batch_help_lists_the_result_fields():
    help_text = " ".join(command("batch", "--help").split())
    assert ", ".join(_core.result_names) + "." in help_text


def test_columns_have_the_kind_of_their_field():
    out = fragtraj.batch({k: [v, v] for k, v in fragtraj.example_case().items()})
    # The calculator's batch: its flown quantities are singles.
    dtypes = {"single": "float32", "flown": "float32", "double": "float64", "whole": "int64",
              "list": "object"}
    for name, kind, meaning, in_csv in _core.result_fields:
        assert meaning, name
        if not in_csv:
            assert name not in out
        elif kind == "text":
            assert out[name].dtype.kind == "U", name
        else:
            assert str(out[name].dtype) == dtypes[kind], name


def names(record_type, csv_only=True):
    return [name for name, _, _, in_csv in _core.record_fields[record_type] if in_csv or not csv_only]


def header_and_keys(*args):
    header = command(*args, "--case", CASE).splitlines()[0].split(",")
    keys = list(json.loads(command(*args, "--format", "jsonl", "--case", CASE).splitlines()[0]))
    return header, keys


def test_every_record_type_is_one_list(tmp_path):
    for args, record_type in [(["maxrange"], "maxrange"),
                              (["solve", "--for", "speed", "--range", "600"], "solve")]:
        header, keys = header_and_keys(*args)
        assert header == names(record_type), record_type
        assert keys == names(record_type, csv_only=False), record_type
    curve, envelope = tmp_path / "curve.csv", tmp_path / "envelope.csv"
    command("maxrange", "--curve", str(curve), "--envelope", str(envelope), "--case", CASE)
    case = fragtraj.example_case()
    found = fragtraj.maxrange(**case, envelope=True, bin=1)
    for path, columns, record_type in [(curve, found.curve, "curve_point"),
                                       (envelope, found.envelope, "envelope_bin")]:
        assert path.read_text().splitlines()[0].split(",") == ["record"] + names(record_type)
        assert list(columns.dtype.names) == names(record_type)
    grid = fragtraj.maxrange_grid(["mass=0.01:0.02:2"], **case)
    assert list(grid) == ["mass"] + names("grid_row")
    rows = fragtraj.table(**case, every=100).rows
    assert list(rows.dtype.names) == names("step_row")
    table_header = command("table", "--case", CASE).splitlines()[0].split(",")
    assert table_header == ["case", "record"] + names("step_row") + names("case")

"""The report's readers under Hypothesis: a real field's summary.json with
any JSON value put at any member, rings.csv with any text put in any cell or
line, and the map with any value at any member, always end in the report's
content or in one line naming the file, never another exception. The run is
bounded by its number of examples and derandomized, so CI runs the same
cases every time."""

import json
import shutil
import subprocess

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from conftest import FIELD_DESCRIPTION
from fragtraj import _report_content, _report_inputs

SMALL = {**FIELD_DESCRIPTION, "fragments_flown": 120, "rings": {"width": 25, "to": 300},
         "sectors": 2, "hazards": [{"name": "personnel", "energy": 79, "area": 55.7},
                                   {"name": "public", "energy": 20, "area": 18.6}]}
FUZZ = settings(max_examples=300, deadline=None, derandomize=True, database=None,
                suppress_health_check=[HealthCheck.function_scoped_fixture,
                                       HealthCheck.too_slow])

JSON_VALUES = st.recursive(
    st.none() | st.booleans() | st.integers(min_value=-2**70, max_value=2**70)
    | st.floats(allow_nan=True, allow_infinity=True) | st.text(max_size=20),
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(st.text(max_size=8), inner,
                                                                 max_size=3),
    max_leaves=6)


@pytest.fixture(scope="module")
def run(executable, tmp_path_factory):
    folder = tmp_path_factory.mktemp("run")
    (folder / "field.json").write_text(json.dumps({**SMALL, "site": {"latitude": 48.1,
                                                                       "longitude": 11.6}}))
    subprocess.run([executable, "field", "field.json", "--quiet"], cwd=folder, check=True)
    (folder / "field.json").unlink()
    return folder


def _paths(value, path=()):
    yield path
    items = value.items() if isinstance(value, dict) else \
        enumerate(value) if isinstance(value, list) else ()
    for key, item in items:
        yield from _paths(item, (*path, key))


def _put(document, path, value):
    if not path:
        return value
    document = json.loads(json.dumps(document))
    parent = document
    for key in path[:-1]:
        parent = parent[key]
    parent[path[-1]] = value
    return document


def _read(folder):
    """None when the report's content was made; else the refusal's line."""
    try:
        report = _report_content.build(str(folder))
    except _report_inputs.ReportInputError as error:
        return str(error)
    assert report.sections
    return None


def _assert_made_or_refused(folder, name):
    message = _read(folder)
    assert message is None or ("\n" not in message and message.startswith(str(folder))), message


@pytest.fixture
def scratch(run, tmp_path):
    folder = tmp_path / "scratch"
    shutil.copytree(run, folder)
    return folder


@FUZZ
@given(data=st.data())
def test_any_value_at_any_member_of_the_summary(run, scratch, data):
    summary = json.loads((run / "summary.json").read_text())
    paths = [p for p in _paths(summary) if p[:1] != ("description",) or len(p) < 3]
    path = data.draw(st.sampled_from(paths))
    value = data.draw(JSON_VALUES)
    (scratch / "summary.json").write_text(json.dumps(_put(summary, path, value)))
    _assert_made_or_refused(scratch, "summary.json")


@FUZZ
@given(data=st.data())
def test_any_text_in_any_cell_or_line_of_the_rings(run, scratch, data):
    lines = (run / "rings.csv").read_text().splitlines(keepends=True)
    row = data.draw(st.integers(0, len(lines) - 1))
    fields = lines[row].rstrip("\n").split(",")
    column = data.draw(st.integers(0, len(fields) - 1))
    text = data.draw(st.text(alphabet=st.characters(blacklist_categories=("Cs",)), max_size=12))
    if data.draw(st.booleans()):
        fields[column] = text
        lines[row] = ",".join(fields) + "\n"
    else:
        lines[row] = text
    (scratch / "rings.csv").write_text("".join(lines), newline="")
    _assert_made_or_refused(scratch, "rings.csv")


@FUZZ
@given(data=st.data())
def test_any_value_at_any_member_of_the_map(run, scratch, data):
    collection = json.loads((run / "rings.geojson").read_text())
    # The site, a circle and two cells: the other features are alike.
    collection["features"] = collection["features"][:6]
    paths = list(_paths(collection))
    path = data.draw(st.sampled_from(paths))
    value = data.draw(JSON_VALUES)
    (scratch / "rings.geojson").write_text(json.dumps(_put(collection, path, value)))
    _assert_made_or_refused(scratch, "rings.geojson")

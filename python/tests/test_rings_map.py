"""fragtraj.plot.rings_map: the map layer drawn from rings.geojson itself."""

import json
import subprocess

import numpy as np
import pytest

import fragtraj
from fragtraj import plot

FIELD = {"entries": {"launch_y": "1", "step": "5"},
         "mass": {"mott": {"mu": 0.002, "from": 0.001}},
         "speed": {"normal": {"mean": 1100, "sd": 100}},
         "elevation": {"zones": [[-10, 0, 10], [0, 10, 30], [10, 40, 50], [40, 80, 10]]},
         "fragments_real": 6000, "fragments_flown": 300, "seed": 3,
         "rings": {"width": 10, "to": 600}, "sectors": 8,
         "hazards": [{"name": "people"}, {"name": "vehicles", "energy": 300, "area": 10}],
         "site": {"latitude": 50.2, "longitude": 16.9, "north": "grid", "grid": "EPSG:32633"}}


@pytest.fixture(scope="module")
def rings_geojson(executable, tmp_path_factory):
    folder = tmp_path_factory.mktemp("map")
    (folder / "field.json").write_text(json.dumps(FIELD))
    subprocess.run([executable, "field", str(folder / "field.json"), "--out", str(folder), "--quiet"],
                   check=True)
    return folder / "rings.geojson"


def collection_by_gid(ax, gid):
    (collection,) = [c for c in ax.collections if c.get_gid() == gid]
    return collection


@pytest.mark.parametrize("hazard", [None, "vehicles"])
def test_the_cells_and_circles_drawn_are_the_files_own(rings_geojson, hazard):
    features = json.loads(rings_geojson.read_text())["features"]
    name = hazard or "people"
    cells = [f for f in features if f["properties"]["kind"] == "cell" and f["properties"]["hazard"] == name]
    ax = plot.rings_map(str(rings_geojson), hazard=hazard).axes[0]
    outlined = collection_by_gid(ax, "cells").get_paths()
    assert len(outlined) == len(cells) == 8 * 60
    for path, cell in zip(outlined, cells):
        assert np.array_equal(path.vertices, np.concatenate(cell["geometry"]["coordinates"]))
    filled = collection_by_gid(ax, "density")
    densities = [c["properties"]["hazardous_density"] for c in cells]
    assert list(filled.get_array()) == [d for d in densities if d > 0]
    (hfd,) = [f for f in features if f["properties"]["kind"] == "hfd" and f["properties"]["hazard"] == name]
    (drawn,) = [p for p in ax.patches if p.get_gid() == "hfd"]
    assert np.array_equal(drawn.get_path().vertices, hfd["geometry"]["coordinates"][0])
    assert f"HFD {hfd['properties']['radius']:g} m" in ax.get_title()


def test_the_map_is_square_in_metres_and_shows_both_norths(rings_geojson):
    ax = plot.rings_map(rings_geojson.read_text(), extent=2).axes[0]
    assert ax.get_aspect() == pytest.approx(1 / np.cos(np.radians(50.2)))
    (low, high), (bottom, top) = ax.get_xlim(), ax.get_ylim()
    assert (low + high) / 2 == pytest.approx(16.9) and (bottom + top) / 2 == pytest.approx(50.2)
    texts = [t.get_text() for t in ax.texts]
    assert "N" in texts
    assert any(t.startswith("grid N (+1.") for t in texts)
    assert any(t.endswith(" m") for t in texts)  # the scale bar


@pytest.mark.parametrize("source, options, words", [
    ("{\"type\": \"FeatureCollection\"", {}, "not JSON"),
    ("{\"type\": \"Feature\"}", {}, "expected 'FeatureCollection'"),
    ("{\"type\": \"FeatureCollection\", \"features\": []}", {}, "expected one site, not 0"),
    (None, {"hazard": "dogs"}, 'no criterion "dogs"'),
    (None, {"extent": 0}, "positive multiple"),
    ("missing.geojson", {}, "missing.geojson"),
])
def test_a_bad_map_is_one_clear_error(rings_geojson, source, options, words):
    with pytest.raises(plot.PlotInputError, match=words):
        plot.rings_map(source or str(rings_geojson), **options)


def test_the_package_field_carries_the_map_split_or_not_and_writes_it_with_its_set(
        rings_geojson, tmp_path):
    split = fragtraj.field(FIELD, shards=3)
    assert split.rings_geojson == rings_geojson.read_text()
    split.write(tmp_path)
    assert (tmp_path / "rings.geojson").read_text() == split.rings_geojson
    plain = fragtraj.field({k: v for k, v in FIELD.items() if k != "site"})
    assert plain.rings_geojson is None
    plain.write(tmp_path)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["rings.csv", "summary.json"]


def test_the_map_layer_in_us_customary_units(rings_geojson):
    features = json.loads(rings_geojson.read_text())["features"]
    hfd = next(f for f in features if f["properties"]["kind"] == "hfd"
               and f["properties"]["hazard"] == "people")["properties"]["radius"]
    si = plot.rings_map(str(rings_geojson)).axes[0]
    us = plot.rings_map(str(rings_geojson), units="us").axes[0]
    feet = hfd / 0.3048
    # To a tenth of a foot, as the report's text says it; thousands apart by U+202F.
    shown = f"{feet:,.0f}" if feet == round(feet) else f"{feet:,.1f}"
    shown = shown.replace(",", "\u202f")
    assert us.get_title().startswith(f"HFD {shown} ft (95 %: ")
    assert np.allclose(collection_by_gid(us, "density").get_array(),
                       collection_by_gid(si, "density").get_array() * 0.09290304)
    # The shapes stay the file's; the scale bar is a round number of feet.
    assert np.array_equal(collection_by_gid(us, "cells").get_paths()[5].vertices,
                          collection_by_gid(si, "cells").get_paths()[5].vertices)
    (bar_text,) = [t.get_text() for t in us.texts if t.get_text().endswith(" ft")]
    assert float(bar_text[:-3].replace("\u202f", "")) in {k * 10 ** e for k in (1, 2, 5) for e in range(5)}

"""The QGIS provider's "Fragment field at a site", headless through
processing.run on the worked example at a site: its layers against the
program's own rings.geojson, the site from a point or a layer in any CRS, the
refusals in one line, the styles' colour scale and units."""

import json
import math
import os
import subprocess

import pytest

from qgis_support import (SITE_EXAMPLE, as_json_feature, field_parameters, plugins,  # noqa: F401
                          qgis, qgis_core, small_site_description)

# The shared fixtures, which pytest finds by their names.
__all__ = ["plugins", "qgis"]

def test_field_layers_equal_the_programs_map(qgis, executable, tmp_path):
    # Flown in two shards and merged, against one unsplit run.
    description = small_site_description(tmp_path, fragments_flown=20000)
    log = Log()
    result = qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out"),
                      feedback=log)
    commands = [c.split() for c in log.commands]
    assert [c[1] for c in commands] == ["field", "field", "field-merge"]
    assert [c[c.index("--shard") + 1] for c in commands[:2]] == ["1/2", "2/2"]
    # The same description flown by the program itself, unsplit.
    subprocess.run([executable, "field", description, "--quiet", "--out", str(tmp_path / "own")],
                   check=True)
    with open(tmp_path / "own" / "rings.geojson", encoding="utf-8") as f:
        own = json.load(f)["features"]
    for name in ("summary.json", "rings.csv", "rings.geojson"):
        assert (tmp_path / "out" / name).read_bytes() == (tmp_path / "own" / name).read_bytes()
    with open(tmp_path / "own" / "summary.json", encoding="utf-8") as f:
        hfd = json.load(f)["hfd"]
    assert (result["HFD_DISTANCE"], result["HFD_LOW"], result["HFD_HIGH"]) == \
        (hfd["distance"], hfd["low"], hfd["high"])
    for name, kinds in (("CELLS", {"cell"}), ("HFD", {"hfd", "hfd_low", "hfd_high"}),
                        ("RISK", {"risk"}), ("EXPOSURES", {"exposure"}), ("SITE", {"site"})):
        layer = result[name]
        assert layer.isValid() and layer.crs().authid() == "EPSG:4326"
        expected = [{"properties": f["properties"], "geometry": f["geometry"]}
                    for f in own if f["properties"]["kind"] in kinds]
        assert [as_json_feature(f) for f in layer.getFeatures()] == expected


def test_a_clicked_point_in_another_crs_places_the_site(qgis, tmp_path):
    # On UTM 33 N, the bearings from its grid north; where it lies, as pyproj has it.
    description = small_site_description(tmp_path, fragments_flown=500)
    point = "500000,5500000 [EPSG:32633]"
    result = qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out",
                                                               SITE_POINT=point, NORTH=2))
    from pyproj import Transformer

    longitude, latitude = Transformer.from_crs("EPSG:32633", "EPSG:4326",
                                               always_xy=True).transform(500000, 5500000)
    site = next(result["SITE"].getFeatures())
    assert site["latitude"] == pytest.approx(latitude, abs=1e-9)
    assert site["longitude"] == pytest.approx(longitude, abs=1e-9)
    assert (site["north"], site["grid"]) == ("grid", "EPSG:32633")
    with open(tmp_path / "out" / "description.json", encoding="utf-8") as f:
        flown = json.load(f)
    assert (flown["site"]["latitude"], flown["site"]["longitude"]) == \
        (site["latitude"], site["longitude"])


@pytest.mark.parametrize("change, line", [
    ({"fragments_real": -1}, "fragments_real: must be positive"),
    ({"seed": "one"}, "seed:"),
])
def test_a_refused_description_fails_with_its_line(qgis, tmp_path, change, line):
    description = small_site_description(tmp_path, **change)
    with pytest.raises(qgis_core.QgsProcessingException) as refused:
        qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out"))
    message = str(refused.value)
    assert line in message and "\n" not in message.strip()


def test_a_key_given_twice_is_refused_before_the_run(qgis, tmp_path):
    path = tmp_path / "twice.json"
    path.write_text(open(SITE_EXAMPLE, encoding="utf-8").read().replace(
        '"seed": 1,', '"seed": 1, "seed": 2,'), encoding="utf-8")
    with pytest.raises(qgis_core.QgsProcessingException, match="twice.json: seed: given twice"):
        qgis.run("fragtraj:fieldatsite", field_parameters(str(path), tmp_path / "out"))


def test_cells_are_graduated_on_the_field_maps_colour_scale(qgis, tmp_path):
    from matplotlib import colormaps
    from matplotlib.colors import LogNorm
    from fragtraj_qgis import styles

    description = small_site_description(tmp_path)
    cells = qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out"))["CELLS"]
    limit = 1 / 55.7
    styles.style_cells(cells, 55.7)
    densities = [f["hazardous_density"] for f in cells.getFeatures()]
    positive = [d for d in densities if d > 0]
    # The field map's scale: a log one over the densities met, a decade either side of the limit.
    norm = LogNorm(min(min(positive), limit / 10), max(max(positive), limit * 10))
    ranges = cells.renderer().ranges()
    # A cell with none: the grey of the field map's empty cells, at its bar's foot.
    assert (ranges[0].lowerValue(), ranges[0].upperValue()) == (0, 0)
    assert ranges[0].symbol().color().name() == "#e4e4e4"
    assert ranges[1].lowerValue() == norm.vmin and ranges[-1].upperValue() == norm.vmax
    assert limit in [r.lowerValue() for r in ranges]
    for r in ranges[1:]:
        expected = colormaps["viridis"](norm(math.sqrt(r.lowerValue() * r.upperValue())))
        shown = r.symbol().color()
        assert max(abs(a - b) for a, b in zip((shown.redF(), shown.greenF(), shown.blueF()),
                                               expected[:3])) < 3 / 255  # 52 stops against 256
        over = r.lowerValue() >= limit
        assert (r.symbol().symbolLayer(0).strokeColor().name().upper() == styles.HFD_COLOUR) == over
    # A cell right at the limit is drawn as one over it, one just under as under.
    context = qgis_core.QgsRenderContext()
    renderer = cells.renderer().clone()
    renderer.startRender(context, cells.fields())
    for density, over in ((limit, True), (math.nextafter(limit, 0), False)):
        feature = qgis_core.QgsFeature(cells.fields())
        feature["hazardous_density"] = density
        stroke = renderer.symbolForFeature(feature, context).symbolLayer(0).strokeColor()
        assert (stroke.name().upper() == styles.HFD_COLOUR) == over, density
    renderer.stopRender(context)


class Log(qgis_core.QgsProcessingFeedback):
    """A feedback that keeps what the algorithm told."""

    def __init__(self):
        super().__init__()
        self.lines, self.commands = [], []

    def pushInfo(self, info):
        self.lines.append(info)

    def pushWarning(self, warning):
        self.lines.append(warning)

    def pushCommandInfo(self, command):
        self.commands.append(command)


def test_us_customary_units_label_the_layers_in_feet(qgis, tmp_path):
    from fragtraj_qgis import styles

    description = small_site_description(tmp_path, hazard={"energy_ftlbf": 58, "area_ft2": 600})
    log = Log()
    result = qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out",
                                                               UNITS=1), feedback=log)
    assert any(line.startswith("HFD ") and "ft (≥ 58 ft·lbf, one per 600 ft²)" in line
               for line in log.lines), log.lines
    with open(tmp_path / "out" / "summary.json", encoding="utf-8") as f:
        area = json.load(f)["hazard"]["area_m2"]
    cells, circles = result["CELLS"], result["HFD"]
    styles.style_cells(cells, area, units="us")
    styles.style_circles(circles, units="us")
    labels = [r.label() for r in cells.renderer().ranges()]
    assert "(the limit, 1 per 600 ft²)" in "".join(labels)
    # The steps between the ends and the limit are round per ft².
    for r in cells.renderer().ranges()[2:-1]:
        if r.lowerValue() != 1 / area:
            shown = r.lowerValue() * 0.09290304
            assert f"{shown:.6e}"[:8] in ("1.000000", "2.000000", "5.000000"), labels
    settings = circles.labeling().settings()
    expression = qgis_core.QgsExpression(settings.fieldName)
    context = qgis_core.QgsExpressionContext()
    for feature in circles.getFeatures():
        context.setFeature(feature)
        feet = round(feature["radius"] / 0.3048, 1)
        assert expression.evaluate(context).endswith(f" {feet:g} ft")


def point_layer(crs, *points):
    layer = qgis_core.QgsVectorLayer(f"Point?crs={crs}", "sites", "memory")
    features = []
    for x, y in points:
        feature = qgis_core.QgsFeature()
        feature.setGeometry(qgis_core.QgsGeometry.fromPointXY(qgis_core.QgsPointXY(x, y)))
        features.append(feature)
    layer.dataProvider().addFeatures(features)
    return layer


def test_the_site_from_a_point_layer(qgis, tmp_path):
    from pyproj import Transformer

    description = small_site_description(tmp_path, fragments_flown=300)
    x, y = Transformer.from_crs("EPSG:4326", "EPSG:3857", always_xy=True).transform(13.6, 52.1)
    result = qgis.run("fragtraj:fieldatsite", field_parameters(
        description, tmp_path / "out", SITE_LAYER=point_layer("EPSG:3857", (x, y)), NORTH=1))
    site = next(result["SITE"].getFeatures())
    assert (site["latitude"], site["longitude"]) == pytest.approx((52.1, 13.6), abs=1e-9)
    assert (site["north"], site["grid"]) == ("true", qgis_core.NULL)


@pytest.mark.parametrize("parameters, line", [
    ({"SITE_LAYER": "two"}, "the site layer holds 2 points: select the one of the site"),
    ({"SITE_LAYER": "one", "SITE_POINT": "16.9,50.2 [EPSG:4326]"},
     "the site is given twice, as a point and as a layer: give one"),
    ({"SITE_POINT": "16.9,50.2 [EPSG:4326]", "NORTH": 2},
     "the site's CRS (EPSG:4326) is not a projected grid"),
    ({"CRITERION": "cattle"}, "no criterion 'cattle' in the description (it has 'people', "
                              "'vehicles')"),
])
def test_sites_and_criteria_refused_in_one_line(qgis, tmp_path, parameters, line):
    layers = {"one": point_layer("EPSG:4326", (16.9, 50.2)),
              "two": point_layer("EPSG:4326", (16.9, 50.2), (16.95, 50.2))}
    given = {k: layers.get(v, v) if k == "SITE_LAYER" else v for k, v in parameters.items()}
    description = small_site_description(tmp_path, fragments_flown=300, hazards=[
        {"name": "people"}, {"name": "vehicles", "energy": 500, "area": 10}])
    with pytest.raises(qgis_core.QgsProcessingException) as refused:
        qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out", **given))
    assert str(refused.value).startswith(line)


def test_a_list_of_criteria_keeps_every_feature_and_draws_the_one_chosen(qgis, tmp_path):
    from fragtraj_qgis import styles

    description = small_site_description(tmp_path, fragments_flown=600, hazards=[
        {"name": "people"}, {"name": "vehicles", "energy": 500, "area": 10}])
    result = qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out",
                                                               CRITERION="vehicles"))
    with open(tmp_path / "out" / "summary.json", encoding="utf-8") as f:
        vehicles = json.load(f)["hazards"][1]
    assert result["HFD_HIGH"] == vehicles["hfd"]["high"]
    cells = result["CELLS"]
    assert {f["hazard"] for f in cells.getFeatures()} == {"people", "vehicles"}
    styles.style_cells(cells, 10, "vehicles")
    assert cells.subsetString() == "\"hazard\" = 'vehicles'"
    assert {f["hazard"] for f in cells.getFeatures()} == {"vehicles"}
    assert limit_of(cells) == pytest.approx(1 / 10)


def limit_of(cells):
    """The lower end of the class that starts at the limit."""
    (start,) = [r.lowerValue() for r in cells.renderer().ranges() if "the limit" in r.label()]
    return start


# A map's risk rings and exposed places as the field writes them: a ring with
# its line and one no sector reaches, a place inside the rings and one beyond.
RISK_AND_PLACES = [
    {"type": "Feature", "properties": {"kind": "risk", "p_struck": 0.01, "area_m2": 0.58,
                                       "distance": 30}, "geometry": {
        "type": "LineString", "coordinates": [[16.9, 50.2003], [16.9004, 50.2], [16.9, 50.2003]]}},
    {"type": "Feature", "properties": {"kind": "risk", "p_struck": 0.0001, "area_m2": 0.58,
                                       "distance": 0}, "geometry": None},
    {"type": "Feature", "properties": {"kind": "exposure", "name": "gate", "latitude": None,
                                       "east": 0, "north": 45, "p_struck": 0.0208,
                                       "in_rings": True}, "geometry": {
        "type": "Point", "coordinates": [16.9, 50.2004]}},
    {"type": "Feature", "properties": {"kind": "exposure", "name": "town", "latitude": None,
                                       "east": 4000, "north": 0, "p_struck": None,
                                       "in_rings": False}, "geometry": {
        "type": "Point", "coordinates": [16.956, 50.2]}},
]


def test_risk_rings_and_exposed_places_become_styled_layers(qgis):
    from fragtraj_qgis import layers, styles

    for kinds, shape, style, colours in (
            (layers.RISK_RINGS, "LineString", styles.style_risk_rings, [styles.RISK_COLOUR] * 2),
            (layers.EXPOSURES, "Point", styles.style_exposures,
             [styles.HFD_COLOUR, styles.OUTLINE])):
        chosen = layers.of_kinds(RISK_AND_PLACES, kinds)
        fields = layers.fields_of(chosen)
        layer = qgis_core.QgsVectorLayer(f"{shape}?crs=EPSG:4326", shape, "memory")
        layer.dataProvider().addAttributes(fields.toList())
        layer.updateFields()
        layer.dataProvider().addFeatures([layers.feature(f, fields) for f in chosen])
        # A true or false is kept as its JSON text.
        assert [as_json_feature(f) for f in layer.getFeatures()] == [
            {"properties": {k: json.dumps(v) if isinstance(v, bool) else v
                            for k, v in f["properties"].items()}, "geometry": f["geometry"]}
            for f in chosen]
        style(layer)
        renderer, context = layer.renderer().clone(), qgis_core.QgsRenderContext()
        renderer.startRender(context, layer.fields())
        drawn = [[s.color().name().upper() for s in renderer.symbolsForFeature(f, context)]
                 for f in layer.getFeatures()]
        renderer.stopRender(context)
        assert drawn == [[c.upper()] for c in colours]
    with pytest.raises(qgis_core.QgsProcessingException, match="exposure features hold a Polygon"):
        layers.check_geometries([{"properties": {"kind": "exposure"},
                                  "geometry": {"type": "Polygon", "coordinates": []}}],
                                qgis_core.QgsWkbTypes.Point)



def test_exposed_places_from_a_point_layer(qgis, tmp_path):
    from pyproj import Transformer

    to_grid = Transformer.from_crs("EPSG:4326", "EPSG:32633", always_xy=True)
    layer = qgis_core.QgsVectorLayer("Point?crs=EPSG:32633&field=label:string&field=staff:integer",
                                     "places", "memory")
    features = []
    for label, staff, (lon, lat) in (("gate", 3, (16.9, 50.2004)), (None, None, (16.9006, 50.2))):
        feature = qgis_core.QgsFeature(layer.fields())
        feature.setAttributes([label, staff])
        feature.setGeometry(qgis_core.QgsGeometry.fromPointXY(
            qgis_core.QgsPointXY(*to_grid.transform(lon, lat))))
        features.append(feature)
    layer.dataProvider().addFeatures(features)
    description = small_site_description(tmp_path, fragments_flown=500)
    result = qgis.run("fragtraj:fieldatsite", field_parameters(
        description, tmp_path / "out", PLACES=layer, PLACE_NAME="label", PLACE_PEOPLE="staff"))
    places = {f["name"]: f for f in result["EXPOSURES"].getFeatures()}
    assert sorted(places) == ["gate", "place 2"]
    assert places["gate"]["people"] == 3 and places["place 2"]["people"] == 1
    for name, (lon, lat) in (("gate", (16.9, 50.2004)), ("place 2", (16.9006, 50.2))):
        point = places[name].geometry().asPoint()
        assert (point.x(), point.y()) == pytest.approx((lon, lat), abs=1e-9)
        assert 0 <= places[name]["p_struck"] < 1


@pytest.mark.parametrize("choice, flight", [(1, "accurate"), (2, "calculator")])
def test_the_flight_chosen_flies_the_field(qgis, tmp_path, choice, flight):
    description = small_site_description(tmp_path, fragments_flown=300)
    result = qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out",
                                                               FLIGHT=choice))
    with open(tmp_path / "out" / "summary.json", encoding="utf-8") as f:
        assert json.load(f)["flight"] == flight
    assert next(result["SITE"].getFeatures())["flight"] == flight


def test_the_outputs_folder_never_takes_the_description_given(qgis, tmp_path):
    (tmp_path / "out").mkdir()
    given = tmp_path / "out" / "description.json"
    os.replace(small_site_description(tmp_path, fragments_flown=300), given)
    before = given.read_bytes()
    with pytest.raises(qgis_core.QgsProcessingException, match="would replace the description"):
        qgis.run("fragtraj:fieldatsite", field_parameters(str(given), tmp_path / "out"))
    assert given.read_bytes() == before


def test_files_the_description_names_stay_found_from_the_outputs_folder(qgis, tmp_path):
    # The copy flown lies in the outputs folder: a file named relative to the
    # description given is named from where that description lies.
    (tmp_path / "data").mkdir()
    description = small_site_description(tmp_path, fragments_flown=300,
                                         fragments="data/arena.csv", exposures=[])
    try:
        qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out"))
    except qgis_core.QgsProcessingException as refused:
        # No such file here, or a program without measured fragments: the
        # key is named, and the copy was written before the run.
        assert "fragments" in str(refused)
    with open(tmp_path / "out" / "description.json", encoding="utf-8") as f:
        flown = json.load(f)
    assert flown["fragments"] == str(tmp_path / "data" / "arena.csv")
    assert flown["exposures"] == []

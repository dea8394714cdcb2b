"""The QGIS Processing provider as QGIS runs it, headless: each algorithm
through processing.run on the worked example at a site, its layers against
the program's own rings.geojson and records, a cancel, a refusal."""

import csv
import json
import math
import os
import subprocess
import sys
import threading
import time

import pytest

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
qgis_core = pytest.importorskip("qgis.core", reason="QGIS (python3-qgis) is not installed")

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SITE_EXAMPLE = os.path.join(ROOT, "examples", "shell_field_site.json")
QGIS_PLUGINS = "/usr/share/qgis/python/plugins"  # Processing's own plugin among them


@pytest.fixture(scope="module")
def plugins():
    """The build tree's folder of QGIS plugins, which holds fragtraj's."""
    build = os.environ.get("FRAGTRAJ_BUILD_DIR")
    if not build or not os.path.isfile(os.path.join(build, "qgis", "fragtraj_qgis",
                                                    "metadata.txt")):
        pytest.skip("FRAGTRAJ_BUILD_DIR does not name a build tree with the QGIS plugin")
    return os.path.join(build, "qgis")


@pytest.fixture(scope="module")
def qgis(executable, plugins):
    """A headless QGIS with Processing, and fragtraj's plugin found and
    started as QGIS and qgis_process start a plugin with a provider."""
    os.environ["FRAGTRAJ_EXECUTABLE"] = executable
    app = qgis_core.QgsApplication([], False)
    app.initQgis()
    sys.path[:0] = [plugins, QGIS_PLUGINS]
    from qgis import utils
    import processing
    from processing.core.Processing import Processing

    Processing.initialize()
    utils.plugin_paths[:] = [plugins]
    utils.updateAvailablePlugins()
    assert utils.available_plugins == ["fragtraj_qgis"]
    metadata = utils.plugins_metadata_parser["fragtraj_qgis"]["general"]
    assert metadata.getboolean("hasProcessingProvider")
    import fragtraj
    assert metadata["version"] == fragtraj.__version__
    assert utils.loadPlugin("fragtraj_qgis") and utils.startProcessingPlugin("fragtraj_qgis")
    yield processing
    utils.unloadPlugin("fragtraj_qgis")


def small_site_description(tmp_path, **changes):
    with open(SITE_EXAMPLE, encoding="utf-8") as f:
        description = json.load(f)
    description.update({"fragments_flown": 3000, **changes})
    path = tmp_path / "small_site.json"
    path.write_text(json.dumps(description), encoding="utf-8")
    return str(path)


def field_parameters(description, out, **more):
    return {"DESCRIPTION": description, "OUT_FOLDER": str(out), "CELLS": "TEMPORARY_OUTPUT",
            "HFD": "TEMPORARY_OUTPUT", "SITE": "TEMPORARY_OUTPUT", **more}


def as_json_feature(feature):
    """A layer's feature as a GeoJSON feature, its coordinates the very
    doubles the layer holds, to compare with the file's."""
    geometry = None
    if feature.hasGeometry():
        shape = feature.geometry()
        if shape.type() == qgis_core.QgsWkbTypes.PointGeometry:
            geometry = {"type": "Point", "coordinates": [shape.asPoint().x(), shape.asPoint().y()]}
        else:
            geometry = {"type": "Polygon", "coordinates": [[[p.x(), p.y()] for p in ring]
                                                           for ring in shape.asPolygon()]}
    return {"properties": dict(zip(feature.fields().names(), [
                None if isinstance(v, type(qgis_core.NULL)) or v == qgis_core.NULL else v
                for v in feature.attributes()])), "geometry": geometry}


def test_the_provider_lists_its_algorithms(qgis):
    registry = qgis_core.QgsApplication.processingRegistry()
    provider = registry.providerById("fragtraj")
    assert provider is not None and provider.isActive()
    assert sorted(a.id() for a in provider.algorithms()) == [
        "fragtraj:caseenvelope", "fragtraj:fieldatsite", "fragtraj:fieldreport"]


def test_field_layers_equal_the_programs_map(qgis, executable, tmp_path):
    description = small_site_description(tmp_path)
    result = qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out"))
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
                        ("SITE", {"site"})):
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


def fragtraj_children():
    """The pids of the fragtraj programs this process has started and not reaped."""
    mine = str(os.getpid())
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
                stat = f.read()
        except OSError:
            continue
        name, rest = stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2:].split()
        if name == "fragtraj" and rest[1] == mine and rest[0] != "Z":
            found.append(int(pid))
    return found


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def test_cancel_stops_the_program_within_a_second(qgis, tmp_path):
    description = small_site_description(tmp_path, fragments_flown=10**9)
    feedback = qgis_core.QgsProcessingFeedback()
    raised = []

    def fly():
        try:
            qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out"),
                     feedback=feedback)
        except qgis_core.QgsProcessingException as error:
            raised.append(str(error))

    runner = threading.Thread(target=fly)
    runner.start()
    try:
        assert wait_for(fragtraj_children, 60), "the program never started"
        cancelled = time.monotonic()
        feedback.cancel()
        runner.join(5)
        stopped = time.monotonic() - cancelled
    finally:
        for pid in fragtraj_children():  # a failed test leaves nothing running
            os.kill(pid, 9)
    assert not runner.is_alive() and not fragtraj_children()
    assert stopped < 1, f"the run took {stopped:.2f} s to stop"
    assert raised and "cancelled" in raised[0]


def test_the_report_of_a_field_run(qgis, executable, tmp_path):
    description = small_site_description(tmp_path, fragments_flown=500)
    subprocess.run([executable, "field", description, "--quiet", "--out", str(tmp_path / "f")],
                   check=True)
    report = tmp_path / "report.html"
    result = qgis.run("fragtraj:fieldreport", {"FOLDER": str(tmp_path / "f"),
                                               "OUTPUT": str(report)})
    assert result["OUTPUT"] == str(report)
    with open(tmp_path / "f" / "summary.json", encoding="utf-8") as f:
        distance = json.load(f)["hfd"]["distance"]
    assert f'<data value="{float(distance)!r}" data-key="summary:hfd/distance">' in \
        report.read_text(encoding="utf-8")
    with pytest.raises(qgis_core.QgsProcessingException, match="summary.json"):
        qgis.run("fragtraj:fieldreport", {"FOLDER": str(tmp_path), "OUTPUT": str(report)})


CASE = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"


def test_the_envelope_of_a_case_as_a_table_and_rings(qgis, executable, tmp_path):
    subprocess.run([executable, "maxrange", "--quiet", "--case", CASE, "--bin", "25",
                    "--envelope", str(tmp_path / "envelope.csv"), "-o", str(tmp_path / "r.csv")],
                   check=True)
    with open(tmp_path / "envelope.csv", newline="", encoding="utf-8") as f:
        rows = [(float(r["from"]), float(r["to"]), float(r["height"]))
                for r in csv.DictReader(f) if r["height"]]
    result = qgis.run("fragtraj:caseenvelope", {
        "CASE": CASE, "BIN": 25, "SITE_POINT": "16.9,50.2 [EPSG:4326]",
        "TABLE": "TEMPORARY_OUTPUT", "RINGS": "TEMPORARY_OUTPUT"})
    assert (result["BEST_ANGLE"], result["MAX_RANGE"]) == (23.1, 717.63)
    assert [tuple(f.attributes()) for f in result["TABLE"].getFeatures()] == rows
    from pyproj import Geod

    geod = Geod(ellps="WGS84")
    for feature in result["RINGS"].getFeatures():
        inner, outer, _ = feature.attributes()
        polygon = feature.geometry().asPolygon()
        for ring, radius in zip(polygon, (outer, inner) if inner > 0 else (outer,)):
            distances = [geod.inv(16.9, 50.2, p.x(), p.y())[2] for p in ring]
            assert max(abs(d - radius) for d in distances) < 1e-6
        assert len(polygon) == (2 if inner > 0 else 1)


def test_an_envelope_of_a_refused_case_fails_with_its_line(qgis):
    with pytest.raises(qgis_core.QgsProcessingException) as refused:
        qgis.run("fragtraj:caseenvelope", {"CASE": "0 0 45", "TABLE": "TEMPORARY_OUTPUT"})
    assert "fourteen" in str(refused.value) or "14" in str(refused.value)


# Where QGIS looks, as the desktop program names itself (organisation QGIS,
# application QGIS3: its profiles lie in ~/.local/share/QGIS/QGIS3).
INSTALL_PROBE = """
import os, sys
from qgis.core import QgsApplication
from qgis.PyQt.QtCore import QCoreApplication
QCoreApplication.setOrganizationName("QGIS")
QCoreApplication.setApplicationName("QGIS3")
app = QgsApplication([], False)
app.initQgis()
sys.path.insert(0, sys.argv[1])
from fragtraj_qgis import program
print(QgsApplication.qgisSettingsDirPath())
print(QgsApplication.pkgDataPath())
print(program.find_program())
"""


@pytest.mark.parametrize("prefix, where", [
    ("home/.local", "home/.local/share/QGIS/QGIS3/profiles/default/python/plugins"),
    ("/usr", "usr/share/qgis/python/plugins"),
])
def test_install_puts_the_plugin_where_qgis_looks(plugins, tmp_path, prefix, where):
    """Installed under ~/.local, the plugin is in the user's QGIS profile; under
    /usr, in QGIS's own plugins (staged with DESTDIR); each finds the program
    installed beside it with nothing set."""
    build = os.environ["FRAGTRAJ_BUILD_DIR"]
    staged = prefix == "/usr"
    subprocess.run(["cmake", "--install", build, "--prefix",
                    prefix if staged else str(tmp_path / prefix)], check=True,
                   capture_output=True, env={**os.environ, "DESTDIR": str(tmp_path)} if staged
                   else os.environ)
    folder = tmp_path / where
    assert (folder / "fragtraj_qgis" / "metadata.txt").is_file()
    clean = {"HOME": str(tmp_path / "home"), "PATH": "/usr/bin:/bin", "QT_QPA_PLATFORM": "offscreen",
             "XDG_RUNTIME_DIR": str(tmp_path)}
    probe = subprocess.run([sys.executable, "-c", INSTALL_PROBE, str(folder)], env=clean,
                           capture_output=True, text=True, timeout=120)
    if staged:  # the program it would find is /usr/bin's, not the staged one
        assert probe.returncode == 0 or "no fragtraj program" in probe.stderr, probe.stderr
        looks = probe.stdout.split("\n")[1]
        assert str(folder) == str(tmp_path) + os.path.join(looks, "python", "plugins")
        return
    assert probe.returncode == 0, probe.stderr
    profile, _, found = probe.stdout.split("\n")[:3]
    assert os.path.normpath(os.path.join(profile, "python", "plugins")) == str(folder)
    assert found == str(tmp_path / prefix / "bin" / "fragtraj")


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
    assert (ranges[0].lowerValue(), ranges[0].upperValue()) == (0, 0)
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


def test_layers_loaded_into_a_project_come_styled(qgis, tmp_path):
    project = qgis_core.QgsProject.instance()
    project.clear()
    description = small_site_description(tmp_path, fragments_flown=500)
    qgis.runAndLoadResults("fragtraj:fieldatsite", field_parameters(description, tmp_path / "out"))
    qgis.runAndLoadResults("fragtraj:caseenvelope", {
        "BIN": 100, "SITE_POINT": "16.9,50.2 [EPSG:4326]", "TABLE": "TEMPORARY_OUTPUT",
        "RINGS": "TEMPORARY_OUTPUT"})
    drawn = {layer.name(): type(layer.renderer()).__name__ for layer in project.mapLayers().values()
             if layer.isSpatial()}
    assert drawn == {"Cells by hazardous fragments per m²": "QgsGraduatedSymbolRenderer",
                     "HFD and its 95 % interval": "QgsRuleBasedRenderer",
                     "Site": "QgsSingleSymbolRenderer",
                     "Safety envelope around the site": "QgsGraduatedSymbolRenderer"}
    project.clear()


class Log(qgis_core.QgsProcessingFeedback):
    """A feedback that keeps what the algorithm told."""

    def __init__(self):
        super().__init__()
        self.lines = []

    def pushInfo(self, info):
        self.lines.append(info)

    def pushWarning(self, warning):
        self.lines.append(warning)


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

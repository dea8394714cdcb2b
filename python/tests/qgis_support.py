"""What the QGIS provider's tests share: a headless QGIS with Processing and
fragtraj's plugin started as QGIS starts it, and the worked example at a site
made small. Its fixtures are imported by each test file of the provider."""

import json
import os
import sys

import pytest

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
qgis_core = pytest.importorskip("qgis.core", reason="QGIS (python3-qgis) is not installed")

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SITE_EXAMPLE = os.path.join(ROOT, "examples", "shell_field_site.json")


@pytest.fixture(scope="session")
def plugins():
    """The build tree's folder of QGIS plugins, which holds fragtraj's."""
    build = os.environ.get("FRAGTRAJ_BUILD_DIR")
    if not build or not os.path.isfile(os.path.join(build, "qgis", "fragtraj_qgis",
                                                    "metadata.txt")):
        pytest.skip("FRAGTRAJ_BUILD_DIR does not name a build tree with the QGIS plugin")
    return os.path.join(build, "qgis")


# One QGIS for the process, however many test files ask for it.
_STARTED = {}


@pytest.fixture(scope="session")
def qgis(executable, plugins):
    """A headless QGIS with Processing, and fragtraj's plugin found and
    started as QGIS and qgis_process start a plugin with a provider."""
    if not _STARTED:
        _STARTED["processing"] = _start(executable, plugins)
    return _STARTED["processing"]


def _start(executable, plugins):
    os.environ["FRAGTRAJ_EXECUTABLE"] = executable
    _STARTED["app"] = app = qgis_core.QgsApplication([], False)
    app.initQgis()
    # QGIS's own plugins, Processing among them, and the build's.
    sys.path[:0] = [plugins,
                    os.path.join(qgis_core.QgsApplication.pkgDataPath(), "python", "plugins")]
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
    return processing


def small_site_description(tmp_path, **changes):
    with open(SITE_EXAMPLE, encoding="utf-8") as f:
        description = json.load(f)
    description.update({"fragments_flown": 3000, **changes})
    path = tmp_path / "small_site.json"
    path.write_text(json.dumps(description), encoding="utf-8")
    return str(path)


def field_parameters(description, out, **more):
    layers = dict.fromkeys(("CELLS", "HFD", "RISK", "EXPOSURES", "SITE"), "TEMPORARY_OUTPUT")
    return {"DESCRIPTION": description, "OUT_FOLDER": str(out), **layers, **more}


def as_json_feature(feature):
    """A layer's feature as a GeoJSON feature, its coordinates the very
    doubles the layer holds, to compare with the file's."""
    geometry = None
    if feature.hasGeometry():
        shape = feature.geometry()
        kind = shape.type()
        if kind == qgis_core.QgsWkbTypes.PointGeometry:
            geometry = {"type": "Point", "coordinates": [shape.asPoint().x(), shape.asPoint().y()]}
        elif kind == qgis_core.QgsWkbTypes.LineGeometry:
            geometry = {"type": "LineString",
                        "coordinates": [[p.x(), p.y()] for p in shape.asPolyline()]}
        else:
            geometry = {"type": "Polygon", "coordinates": [[[p.x(), p.y()] for p in ring]
                                                           for ring in shape.asPolygon()]}
    values = [None if v == qgis_core.NULL else v for v in feature.attributes()]
    return {"properties": dict(zip(feature.fields().names(), values)), "geometry": geometry}

"""The QGIS Processing provider as QGIS runs it, headless: the plugin found and
started, the report and the envelope algorithms through processing.run, a
cancel, layers loaded styled, and the installs that put the plugin where QGIS
looks."""

import csv
import json
import os
import subprocess
import sys
import threading
import time

import pytest

from qgis_support import (field_parameters, plugins, qgis, qgis_core,  # noqa: F401
                          small_site_description)

# The shared fixtures, which pytest finds by their names.
__all__ = ["plugins", "qgis"]

def test_the_provider_lists_its_algorithms(qgis):
    registry = qgis_core.QgsApplication.processingRegistry()
    provider = registry.providerById("fragtraj")
    assert provider is not None and provider.isActive()
    assert sorted(a.id() for a in provider.algorithms()) == [
        "fragtraj:caseenvelope", "fragtraj:fieldatsite", "fragtraj:fieldreport"]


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


def test_the_report_of_a_field_run(qgis, tmp_path):
    # The field at a site, then its report, as a model in QGIS chains them.
    description = small_site_description(tmp_path, fragments_flown=500)
    qgis.run("fragtraj:fieldatsite", field_parameters(description, tmp_path / "f"))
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


def _maxrange(executable, folder, *options):
    """The command's record and envelope rows of CASE in 25 m bins."""
    subprocess.run([executable, "maxrange", "--quiet", *options, "--case", CASE, "--bin", "25",
                    "--envelope", str(folder / "envelope.csv"), "-o", str(folder / "r.csv")],
                   check=True)
    with open(folder / "envelope.csv", newline="", encoding="utf-8") as f:
        rows = [(float(r["from"]), float(r["to"]), float(r["height"]))
                for r in csv.DictReader(f) if r["height"]]
    with open(folder / "r.csv", newline="", encoding="utf-8") as f:
        (record,) = csv.DictReader(f)
    return record, rows


def test_the_envelope_of_a_case_as_a_table_and_rings(qgis, executable, tmp_path):
    record, rows = _maxrange(executable, tmp_path, "--flight", "accurate")
    result = qgis.run("fragtraj:caseenvelope", {
        "CASE": CASE, "BIN": 25, "SITE_POINT": "16.9,50.2 [EPSG:4326]",
        "TABLE": "TEMPORARY_OUTPUT", "RINGS": "TEMPORARY_OUTPUT"})
    # The accurate flight by default, the calculator's when chosen.
    assert (result["BEST_ANGLE"], result["MAX_RANGE"]) == (float(record["best_angle"]),
                                                           float(record["max_range"]))
    assert [tuple(f.attributes()) for f in result["TABLE"].getFeatures()] == rows
    record, rows = _maxrange(executable, tmp_path, "--flight", "calculator")
    calculator = qgis.run("fragtraj:caseenvelope", {"CASE": CASE, "BIN": 25, "FLIGHT": 1,
                                                    "TABLE": "TEMPORARY_OUTPUT"})
    assert (calculator["BEST_ANGLE"], calculator["MAX_RANGE"]) == (23.1, 717.63)
    assert [tuple(f.attributes()) for f in calculator["TABLE"].getFeatures()] == rows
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
                     "Risk rings for a standing person":
                         "QgsRuleBasedRenderer",
                     "Exposed places": "QgsRuleBasedRenderer",
                     "Site": "QgsSingleSymbolRenderer",
                     "Safety envelope around the site": "QgsGraduatedSymbolRenderer"}
    project.clear()


def test_the_plugin_zip_holds_the_plugin_folder(plugins, tmp_path):
    """`make qgis-plugin`'s zip unpacks, as QGIS's Install from ZIP does, into
    a plugin QGIS finds: the folder's files and nothing else."""
    import zipfile
    from qgis import utils

    build = os.environ["FRAGTRAJ_BUILD_DIR"]
    subprocess.run(["cmake", "--build", build, "--target", "qgis_plugin"], check=True,
                   capture_output=True)
    (archive,) = [os.path.join(build, n) for n in os.listdir(build)
                  if n.startswith("fragtraj_qgis-") and n.endswith(".zip")]
    with zipfile.ZipFile(archive) as z:
        names = sorted(z.namelist())
        z.extractall(tmp_path)
    folder = os.path.join(plugins, "fragtraj_qgis")
    assert names == sorted(f"fragtraj_qgis/{n}" for n in os.listdir(folder) if n != "__pycache__")
    assert [name for name, parser in utils.findPlugins(str(tmp_path))
            if parser.getboolean("general", "hasProcessingProvider")] == ["fragtraj_qgis"]

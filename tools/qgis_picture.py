"""The guide's pictures of QGIS showing the provider's layers: the worked
example at a site flown by "Fragment field at a site", and the typical case's
"Safety envelope of a case" around the same site, each styled as the provider
styles it, drawn headless by QGIS's map renderer (QgsMapSettings,
QgsMapRendererParallelJob) with the layers' legend beside: `make
qgis-picture`, or

    QT_QPA_PLATFORM=offscreen /usr/bin/python3 tools/qgis_picture.py --program build/fragtraj

Look at docs/qgis-field-at-site.png and docs/qgis-envelope-at-site.png after
drawing them.
"""

import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PICTURE = os.path.join(ROOT, "docs", "qgis-field-at-site.png")
ENVELOPE_PICTURE = os.path.join(ROOT, "docs", "qgis-envelope-at-site.png")
CASE = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"
DESCRIPTION = os.path.join(ROOT, "examples", "shell_field_site.json")
MAP_SIZE, LEGEND_WIDTH, DPI = 900, 540, 120
# The legend draws its millimetres at the screen's 96 dots per inch:
# enlarged to match the map's texts.
LEGEND_SCALE = 1.25


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the fragtraj program")
    parser.add_argument("-o", "--output", default=PICTURE)
    parser.add_argument("--envelope-output", default=ENVELOPE_PICTURE)
    parser.add_argument("--description", default=DESCRIPTION, help="the field description flown")
    args = parser.parse_args()
    os.environ["FRAGTRAJ_EXECUTABLE"] = os.path.abspath(args.program)
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    sys.path.insert(0, os.path.join(ROOT, "python"))
    # The plugin as the build lays it out, with the package's modules it
    # copies beside it (units), before its sources, which lack them.
    built = os.path.join(os.path.dirname(os.path.abspath(args.program)), "qgis")
    if os.path.isdir(os.path.join(built, "fragtraj_qgis")):
        sys.path.insert(0, built)
    from qgis.core import QgsApplication

    app = QgsApplication([], False)
    app.initQgis()
    # QGIS's own plugins, Processing among them.
    sys.path.append(os.path.join(QgsApplication.pkgDataPath(), "python", "plugins"))
    try:
        with tempfile.TemporaryDirectory(prefix="fragtraj-picture-") as folder:
            plugin = start()  # kept: it owns the provider
            layers, hfd_high = fly(folder, args.description)
            draw(layers, 4 * hfd_high, args.output)
            rings, max_range = envelope(layers[0])
            draw([layers[0], rings], 1.15 * max_range, args.envelope_output)
            plugin.unload()
    finally:
        app.exitQgis()


def start():
    """Processing, and the provider's plugin started in it."""
    from processing.core.Processing import Processing

    import fragtraj_qgis

    Processing.initialize()
    plugin = fragtraj_qgis.classFactory(None)
    plugin.initProcessing()
    return plugin


def fly(folder, description):
    """The provider's layers of the field DESCRIPTION at its site, styled,
    the site first; and the upper end of its HFD's interval, m."""
    import json

    import processing

    from fragtraj_qgis import styles

    out = os.path.join(folder, "out")
    result = processing.run("fragtraj:fieldatsite", {
        "DESCRIPTION": description, "OUT_FOLDER": out,
        **dict.fromkeys(("CELLS", "HFD", "RISK", "EXPOSURES", "SITE"), "TEMPORARY_OUTPUT")})
    with open(os.path.join(out, "summary.json"), encoding="utf-8") as f:
        summary = json.load(f)
    styles.style_cells(result["CELLS"], summary.get("hazards", [summary])[0]["hazard"]["area_m2"])
    styles.style_circles(result["HFD"])
    styles.style_risk_rings(result["RISK"])
    styles.style_exposures(result["EXPOSURES"])
    styles.style_site(result["SITE"])
    shown = [result[name] for name in ("SITE", "EXPOSURES", "HFD", "RISK", "CELLS")]
    return [layer for layer in shown if layer.featureCount()], result["HFD_HIGH"]


def envelope(site):
    """The typical case's envelope around the SITE layer's point, styled, and
    its greatest range, m."""
    import processing

    from fragtraj_qgis import styles

    point = next(site.getFeatures()).geometry().asPoint()
    result = processing.run("fragtraj:caseenvelope", {
        "CASE": CASE, "BIN": 10, "SITE_POINT": f"{point.x()!r},{point.y()!r} [EPSG:4326]",
        "TABLE": "TEMPORARY_OUTPUT", "RINGS": "TEMPORARY_OUTPUT"})
    styles.style_envelope(result["RINGS"])
    return result["RINGS"], result["MAX_RANGE"]


def draw(layers, reach, path):
    """The map of LAYERS, on the site's UTM grid, REACH metres around the
    first layer's point, and the legend to its right."""
    from qgis.core import (QgsCoordinateReferenceSystem, QgsCoordinateTransform,
                           QgsMapRendererParallelJob, QgsMapSettings, QgsProject, QgsRectangle)
    from qgis.PyQt.QtCore import QSize
    from qgis.PyQt.QtGui import QColor, QImage, QPainter

    grid = QgsCoordinateReferenceSystem("EPSG:32633")
    site = next(layers[0].getFeatures()).geometry()
    site.transform(QgsCoordinateTransform(layers[0].crs(), grid, QgsProject.instance()))
    centre = site.asPoint()
    settings = QgsMapSettings()
    settings.setLayers(layers)
    settings.setDestinationCrs(grid)
    settings.setExtent(QgsRectangle(centre.x() - reach, centre.y() - reach,
                                    centre.x() + reach, centre.y() + reach))
    settings.setOutputSize(QSize(MAP_SIZE, MAP_SIZE))
    settings.setOutputDpi(DPI)
    settings.setBackgroundColor(QColor("white"))
    job = QgsMapRendererParallelJob(settings)
    job.start()
    job.waitForFinished()

    legend = legend_image(layers)
    height = max(MAP_SIZE, legend.height() + 70)
    picture = QImage(MAP_SIZE + LEGEND_WIDTH, height, QImage.Format_ARGB32)
    picture.fill(QColor("white"))
    painter = QPainter(picture)
    painter.drawImage(0, 0, job.renderedImage())
    painter.setPen(QColor("#555555"))
    painter.drawRect(0, 0, MAP_SIZE - 1, MAP_SIZE - 1)
    painter.drawImage(MAP_SIZE, 0, legend)
    painter.setPen(QColor("black"))
    painter.drawText(MAP_SIZE + 14, legend.height() + 24, f"{grid.description()} ({grid.authid()})")
    painter.drawText(MAP_SIZE + 14, legend.height() + 48, f"north up, {2 * reach:.0f} m across")
    painter.end()
    picture.setDotsPerMeterX(round(DPI / 0.0254))
    picture.setDotsPerMeterY(round(DPI / 0.0254))
    if not picture.save(path):
        raise SystemExit(f"{path}: could not be written")
    print(path)


def legend_image(layers):
    """The layers' legend, as tall as it is drawn."""
    from qgis.core import QgsLayerTree, QgsLayerTreeModel, QgsLegendRenderer, QgsLegendSettings
    from qgis.PyQt.QtGui import QColor, QImage, QPainter

    tree = QgsLayerTree()
    for layer in layers:
        tree.addLayer(layer)
    model = QgsLayerTreeModel(tree)  # kept while the legend draws from it
    image = QImage(LEGEND_WIDTH, 4 * MAP_SIZE, QImage.Format_ARGB32)
    image.fill(QColor("white"))
    painter = QPainter(image)
    painter.translate(12, 12)
    painter.scale(LEGEND_SCALE, LEGEND_SCALE)
    painter.setRenderHint(QPainter.Antialiasing)
    QgsLegendRenderer(model, QgsLegendSettings()).drawLegend(painter)
    painter.end()
    white = QColor("white").rgb()
    bottom = next(y for y in range(image.height() - 1, -1, -1)
                  if any(image.pixel(x, y) != white for x in range(0, LEGEND_WIDTH, 3)))
    return image.copy(0, 0, LEGEND_WIDTH, bottom + 12)


if __name__ == "__main__":
    main()

"""The guide's picture of QGIS showing the field layers: the worked example
at a site flown by the provider's "Fragment field at a site", its layers
styled as the provider styles them, drawn headless by QGIS's map renderer
(QgsMapSettings, QgsMapRendererParallelJob) with the layers' legend beside:
`make qgis-picture`, or

    QT_QPA_PLATFORM=offscreen /usr/bin/python3 tools/qgis_picture.py --program build/fragtraj

Look at docs/qgis-field-at-site.png after drawing it.
"""

import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PICTURE = os.path.join(ROOT, "docs", "qgis-field-at-site.png")
DESCRIPTION = os.path.join(ROOT, "examples", "shell_field_site.json")
MAP_SIZE, LEGEND_WIDTH, DPI = 900, 540, 120
# The legend draws its millimetres at the screen's 96 dots per inch:
# enlarged to match the map's texts.
LEGEND_SCALE = 1.25


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the fragtraj program")
    parser.add_argument("-o", "--output", default=PICTURE)
    parser.add_argument("--description", default=DESCRIPTION, help="the field description flown")
    args = parser.parse_args()
    os.environ["FRAGTRAJ_EXECUTABLE"] = os.path.abspath(args.program)
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    sys.path[:0] = [os.path.join(ROOT, "python"), "/usr/share/qgis/python/plugins"]
    from qgis.core import QgsApplication

    app = QgsApplication([], False)
    app.initQgis()
    try:
        with tempfile.TemporaryDirectory(prefix="fragtraj-picture-") as folder:
            layers, hfd_high = fly(folder, args.description)
            draw(layers, hfd_high, args.output)
    finally:
        app.exitQgis()


def fly(folder, description):
    """The provider's layers of the worked example at its site, styled."""
    import processing
    from processing.core.Processing import Processing

    import fragtraj_qgis
    from fragtraj_qgis import styles

    Processing.initialize()
    plugin = fragtraj_qgis.classFactory(None)  # kept: it owns the provider
    plugin.initProcessing()
    result = processing.run("fragtraj:fieldatsite", {
        "DESCRIPTION": description, "OUT_FOLDER": os.path.join(folder, "out"),
        **dict.fromkeys(("CELLS", "HFD", "RISK", "EXPOSURES", "SITE"), "TEMPORARY_OUTPUT")})
    styles.style_cells(result["CELLS"], 55.7)
    styles.style_circles(result["HFD"])
    styles.style_risk_rings(result["RISK"])
    styles.style_exposures(result["EXPOSURES"])
    styles.style_site(result["SITE"])
    shown = [result[name] for name in ("SITE", "EXPOSURES", "HFD", "RISK", "CELLS")]
    return [layer for layer in shown if layer.featureCount()], result["HFD_HIGH"]


def draw(layers, hfd_high, path):
    """The map, on the site's UTM grid, 4 times the HFD's upper end around
    it, and the legend to its right."""
    from qgis.core import (QgsCoordinateReferenceSystem, QgsCoordinateTransform,
                           QgsMapRendererParallelJob, QgsMapSettings, QgsProject, QgsRectangle)
    from qgis.PyQt.QtCore import QSize
    from qgis.PyQt.QtGui import QColor, QImage, QPainter

    grid = QgsCoordinateReferenceSystem("EPSG:32633")
    site = next(layers[0].getFeatures()).geometry()
    site.transform(QgsCoordinateTransform(layers[0].crs(), grid, QgsProject.instance()))
    centre, reach = site.asPoint(), 4 * hfd_high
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
    painter.drawText(MAP_SIZE + 14, legend.height() + 48, f"north up, {2 * reach:g} m across")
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

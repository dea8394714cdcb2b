"""Safety envelope of a case: fragtraj maxrange's envelope as a table and,
around a site, as rings of the greatest height the fragment reaches there."""

import csv
import math
import os
import tempfile

from qgis.core import (QgsCoordinateReferenceSystem, QgsCoordinateTransform, QgsFeature, QgsField,
                       QgsFields, QgsGeometry, QgsPointXY, QgsProcessing, QgsProcessingException,
                       QgsProcessingOutputNumber, QgsProcessingParameterEnum,
                       QgsProcessingParameterFeatureSink,
                       QgsProcessingParameterNumber, QgsProcessingParameterString, QgsWkbTypes)
from qgis.PyQt.QtCore import QVariant

from . import program, styles
from .algorithm import WGS84, FragtrajAlgorithm

TYPICAL_CASE = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"
# The flights the search may fly, as the program names them: the accurate
# flight first, the default of a safety answer, as a field's.
FLIGHTS = ("accurate", "calculator")
# The circles' chords stay within this of the ground distance they stand for, m.
_CHORD_RISE = 0.1


class CaseEnvelope(FragtrajAlgorithm):
    NAME = "caseenvelope"
    TITLE = "Safety envelope of a case"
    HELP = ("The safety envelope of one case (fragtraj maxrange --envelope): for each bin of "
            "ground distance, the greatest height any departure angle's path reaches there, and "
            "the greatest range with its angle. As a table, and with a site as rings around it "
            "by that height, to lay over buildings and their heights: the case's winds are "
            "those of its line of fire, drawn the same all round. The search flies the "
            "accurate flight by default, as a field does: it lands where the path meets the "
            "ground and flies the steep throws whose calculator runs its check refuses, so "
            "the envelope over the site holds them; the calculator's flight gives its "
            "numbers bit for bit.")

    def initAlgorithm(self, config=None):
        self.addParameter(QgsProcessingParameterString(
            "CASE", "Case: the fourteen entries in the form's order, apart by blanks",
            defaultValue=TYPICAL_CASE))
        self.addParameter(QgsProcessingParameterNumber(
            "BIN", "Bin of ground distance, m (empty: the case's step)",
            QgsProcessingParameterNumber.Double, optional=True, minValue=1e-9))
        self.addParameter(QgsProcessingParameterEnum(
            "FLIGHT", "Flight", options=list(FLIGHTS), defaultValue=0))
        self.add_site("optional: for the rings")
        self.add_units()
        self.addParameter(QgsProcessingParameterFeatureSink(
            "TABLE", "Safety envelope", QgsProcessing.TypeVector))
        self.addParameter(QgsProcessingParameterFeatureSink(
            "RINGS", "Safety envelope around the site", QgsProcessing.TypeVectorPolygon,
            optional=True))
        self.addOutput(QgsProcessingOutputNumber("BEST_ANGLE", "Angle of the greatest range, °"))
        self.addOutput(QgsProcessingOutputNumber("MAX_RANGE", "Greatest range, m"))

    def processAlgorithm(self, parameters, context, feedback):
        case = self.parameterAsString(parameters, "CASE", context)
        site = self.site(parameters, context)
        flight = FLIGHTS[self.parameterAsEnum(parameters, "FLIGHT", context)]
        options = ["--flight", flight, "--case", case]
        if parameters.get("BIN") not in (None, ""):
            options += ["--bin", repr(self.parameterAsDouble(parameters, "BIN", context))]
        with tempfile.TemporaryDirectory(prefix="fragtraj-qgis-") as folder:
            records, envelope = (os.path.join(folder, n) for n in ("records.csv", "envelope.csv"))
            program.run([self.program(), "maxrange", "--quiet", *options, "--envelope", envelope,
                         "-o", records], feedback)
            (record,) = _rows(records)
            bins = [(float(r["from"]), float(r["to"]), float(r["height"])) for r in _rows(envelope)
                    if r["height"] != ""]
        results = {"BEST_ANGLE": float(record["best_angle"]),
                   "MAX_RANGE": float(record["max_range"])}
        feedback.pushInfo(f"greatest range {record['max_range']} m at {record['best_angle']}° "
                          f"({flight} flight)")
        feedback.setProgress(50)
        results["TABLE"] = self._table(parameters, context, bins)
        if site is not None and parameters.get("RINGS") is not None:
            results["RINGS"] = self._rings(parameters, context, bins, site, feedback)
            units = self.units(parameters, context)
            self.style_on_load(context, results["RINGS"],
                               lambda layer: styles.style_envelope(layer, units=units))
        feedback.setProgress(100)
        return results

    def _table(self, parameters, context, bins):
        fields = _fields()
        sink, destination = self.parameterAsSink(parameters, "TABLE", context, fields,
                                                 QgsWkbTypes.NoGeometry)
        if sink is None:
            raise QgsProcessingException(self.invalidSinkError(parameters, "TABLE"))
        for values in bins:
            feature = QgsFeature(fields)
            feature.setAttributes(list(values))
            sink.addFeature(feature)
        return destination

    def _rings(self, parameters, context, bins, site, feedback):
        """Each bin as the annulus it covers around the site: drawn on the
        site's own azimuthal equidistant projection, where every distance from
        the site is its geodesic distance on the ellipsoid."""
        latitude, longitude, _ = site
        local = QgsCoordinateReferenceSystem.fromProj(
            f"+proj=aeqd +lat_0={latitude!r} +lon_0={longitude!r} +datum=WGS84 +units=m +no_defs")
        to_map = QgsCoordinateTransform(local, WGS84, context.transformContext())
        fields = _fields()
        sink, destination = self.parameterAsSink(parameters, "RINGS", context, fields,
                                                 QgsWkbTypes.Polygon, WGS84)
        if sink is None:
            raise QgsProcessingException(self.invalidSinkError(parameters, "RINGS"))
        for i, (inner, outer, height) in enumerate(bins):
            if feedback.isCanceled():
                break
            shape = _disc(outer)
            if inner > 0:
                shape = shape.difference(_disc(inner))
            shape.transform(to_map)
            feature = QgsFeature(fields)
            feature.setAttributes([inner, outer, height])
            feature.setGeometry(shape)
            sink.addFeature(feature)
            feedback.setProgress(50 + 50 * (i + 1) / len(bins))
        return destination


def _disc(radius):
    """A disc of RADIUS around the origin, its vertices on its circle and its
    chords within _CHORD_RISE of it."""
    rise = min(_CHORD_RISE, radius / 2)
    per_quarter = max(4, math.ceil(math.pi / 4 / math.acos(1 - rise / radius)))
    return QgsGeometry.fromPointXY(QgsPointXY(0, 0)).buffer(radius, per_quarter)


def _fields():
    fields = QgsFields()
    for name in ("from", "to", "height"):
        fields.append(QgsField(name, QVariant.Double))
    return fields


def _rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))

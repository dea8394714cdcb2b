"""Fragment field at a site: flies a field description at a site and gives
its map as styled layers."""

import json
import os
import tempfile

from qgis.core import (NULL, QgsCoordinateTransform, QgsPointXY, QgsProcessing,
                       QgsProcessingException, QgsProcessingOutputNumber,
                       QgsProcessingParameterEnum, QgsProcessingParameterFeatureSink,
                       QgsProcessingParameterFeatureSource, QgsProcessingParameterField,
                       QgsProcessingParameterFile, QgsProcessingParameterFolderDestination,
                       QgsProcessingParameterNumber, QgsProcessingParameterString, QgsWkbTypes)

from . import description as descriptions
from . import labels, layers, program, styles
from .algorithm import WGS84, FragtrajAlgorithm

# A field is flown in shards one after another, each on every core, so that
# the progress bar moves; merged, they are the unsplit run's very bytes. A
# shard costs a start of the program (about 0.1 s on a busy machine): each
# holds enough fragments that this stays small beside its flight.
_FRAGMENTS_PER_SHARD = 10000
_MOST_SHARDS = 50
# The bar's share for flying, the rest for the layers.
_FLYING = 90

# The layers, each of some kinds of the map's features: (output, name, kinds,
# what Processing offers for it, geometry).
_OUTPUTS = (
    ("CELLS", "Cells by hazardous fragments per m²", layers.CELLS,
     QgsProcessing.TypeVectorPolygon, QgsWkbTypes.Polygon),
    ("HFD", "HFD and its 95 % interval", layers.HFD_CIRCLES, QgsProcessing.TypeVectorPolygon,
     QgsWkbTypes.Polygon),
    ("RISK", "Risk rings for a standing person", layers.RISK_RINGS,
     QgsProcessing.TypeVectorLine, QgsWkbTypes.LineString),
    ("EXPOSURES", "Exposed places", layers.EXPOSURES, QgsProcessing.TypeVectorPoint,
     QgsWkbTypes.Point),
    ("SITE", "Site", layers.SITE, QgsProcessing.TypeVectorPoint, QgsWkbTypes.Point))


class FieldAtSite(FragtrajAlgorithm):
    NAME = "fieldatsite"
    TITLE = "Fragment field at a site"
    HELP = ("Flies a fragment field description (fragtraj field) with its source at a site: a "
            "clicked point or the one point of a layer, in any CRS. Its outputs (summary.json, "
            "rings.csv, rings.geojson and the description flown, description.json) go into the "
            "outputs folder; the map's ring-and-sector cells, the hazardous fragment distance "
            "(HFD) with its 95 % interval, the risk rings, the exposed places and the site come "
            "as layers, the cells graduated by hazardous density on the field map's colour "
            "scale, those at or over the limit outlined. Without a site given, the "
            "description's own is used.")

    def initAlgorithm(self, config=None):
        self.addParameter(QgsProcessingParameterFile(
            "DESCRIPTION", "Field description", extension="json"))
        self.add_site("optional: else the description's")
        self.addParameter(QgsProcessingParameterEnum(
            "NORTH", "Bearings measured from", options=list(descriptions.NORTHS), defaultValue=0))
        self.add_flight()
        self.addParameter(QgsProcessingParameterFeatureSource(
            "PLACES", "Exposed places, a point layer (optional: else the description's)",
            [QgsProcessing.TypeVectorPoint], optional=True))
        self.addParameter(QgsProcessingParameterField(
            "PLACE_NAME", "Their names (empty: place 1, place 2, …)",
            parentLayerParameterName="PLACES", optional=True))
        self.addParameter(QgsProcessingParameterField(
            "PLACE_PEOPLE", "How many people stand at each (empty: one)",
            parentLayerParameterName="PLACES", type=QgsProcessingParameterField.Numeric,
            optional=True))
        fragments = QgsProcessingParameterNumber(
            "FRAGMENTS", "Fragments flown (empty: as the description says)",
            QgsProcessingParameterNumber.Integer, optional=True, minValue=1)
        self.addParameter(fragments)
        self.addParameter(QgsProcessingParameterString(
            "CRITERION", "Criterion drawn, of a list of them (empty: the first)", optional=True))
        self.add_units()
        self.addParameter(QgsProcessingParameterFolderDestination("OUT_FOLDER", "Outputs folder"))
        for name, text, _, offered, _ in _OUTPUTS:
            self.addParameter(QgsProcessingParameterFeatureSink(name, text, offered))
        self.addOutput(QgsProcessingOutputNumber("HFD_DISTANCE", "HFD, m"))
        self.addOutput(QgsProcessingOutputNumber("HFD_LOW", "HFD's 95 % interval from, m"))
        self.addOutput(QgsProcessingOutputNumber("HFD_HIGH", "HFD's 95 % interval to, m"))

    def processAlgorithm(self, parameters, context, feedback):
        given = os.path.abspath(self.parameterAsFile(parameters, "DESCRIPTION", context))
        folder = os.path.abspath(self.parameterAsString(parameters, "OUT_FOLDER", context))
        criterion = self.parameterAsString(parameters, "CRITERION", context) or None
        units = self.units(parameters, context)
        fragments = (self.parameterAsInt(parameters, "FRAGMENTS", context)
                     if parameters.get("FRAGMENTS") not in (None, "") else None)
        own = descriptions.with_paths_from(descriptions.read(given), given)
        flown = descriptions.with_changes(
            descriptions.placed(own, self.site(parameters, context),
                                self.parameterAsEnum(parameters, "NORTH", context)),
            self.flight(parameters, context), fragments, self._places(parameters, context))
        _check_criterion(flown, criterion)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "description.json")
        descriptions.write(flown, path, given)
        said = self._fly(self.program(), path, folder, descriptions.fragments_flown(flown),
                         ["--units", units], feedback)
        for line in said.strip().splitlines():
            (feedback.pushWarning if line.startswith("warning:") else feedback.pushInfo)(line)
        hfd, area = self._hfd(folder, criterion)
        layers_made = self._layers(parameters, context, folder, feedback,
                                   lambda name: self._style(name, criterion, area, units),
                                   {"CELLS": f"Cells by hazardous fragments per "
                                             f"{labels.area_unit(units)}"})
        return {"OUT_FOLDER": folder, **hfd, **layers_made}

    def _layers(self, parameters, context, folder, feedback, style_of, names):
        """The map in FOLDER as the output layers, each styled by STYLE_OF(its
        output) once loaded, named by NAMES or its output's name."""
        features = layers.read_map(os.path.join(folder, "rings.geojson"))
        share = (100 - _FLYING) / len(_OUTPUTS)
        made = {}
        for name, text, kinds, _, geometry in _OUTPUTS:
            chosen = layers.of_kinds(features, kinds)
            layers.check_geometries(chosen, geometry)
            fields = layers.fields_of(chosen)
            sink, destination = self.parameterAsSink(parameters, name, context, fields,
                                                     geometry, WGS84)
            if sink is None:
                raise QgsProcessingException(self.invalidSinkError(parameters, name))
            layers.write(sink, chosen, fields, feedback, share)
            if feedback.isCanceled():
                raise program.Cancelled("cancelled while the layers were written")
            made[name] = destination
            self.style_on_load(context, destination, style_of(name), names.get(name, text))
        return made

    def _places(self, parameters, context):
        """The exposed places of the PLACES layer, each on WGS 84, or None."""
        source = self.parameterAsSource(parameters, "PLACES", context)
        if source is None:
            return None
        name = self.parameterAsString(parameters, "PLACE_NAME", context)
        people = self.parameterAsString(parameters, "PLACE_PEOPLE", context)
        to_earth = QgsCoordinateTransform(source.sourceCrs(), WGS84, context.transformContext())
        places = []
        for number, feature in enumerate(source.getFeatures(), 1):
            if not feature.hasGeometry():
                continue
            point = to_earth.transform(QgsPointXY(feature.geometry().vertexAt(0)))
            place = {"name": str(feature[name]) if name and feature[name] != NULL
                     else f"place {number}", "latitude": point.y(), "longitude": point.x()}
            if people and feature[people] != NULL:
                place["people"] = feature[people]
            places.append(place)
        return places

    def _fly(self, fragtraj, path, folder, fragments, said_in, feedback):
        """Flies the description at PATH into FOLDER; what the run said, with
        the options SAID_IN."""
        shards = max(1, min(_MOST_SHARDS, fragments // _FRAGMENTS_PER_SHARD))
        if shards == 1:
            said = program.run([fragtraj, "field", path, *said_in, "--out", folder], feedback)
            feedback.setProgress(_FLYING)
            return said
        with tempfile.TemporaryDirectory(prefix="fragtraj-qgis-") as parts:
            for shard in range(1, shards + 1):
                program.run([fragtraj, "field", path, "--quiet", "--shard", f"{shard}/{shards}",
                             "--out", parts], feedback)
                feedback.setProgress(_FLYING * shard / (shards + 1))
            names = [os.path.join(parts, f"part-{s}-of-{shards}.json") for s in range(1, shards + 1)]
            said = program.run([fragtraj, "field-merge", *names, *said_in, "--out", folder],
                               feedback)
        feedback.setProgress(_FLYING)
        return said

    @staticmethod
    def _hfd(folder, criterion):
        """The chosen criterion's HFD and interval from the folder's summary."""
        with open(os.path.join(folder, "summary.json"), encoding="utf-8") as f:
            summary = json.load(f)
        criteria = summary.get("hazards", [summary])
        chosen = next((c for c in criteria if c.get("name") == criterion), criteria[0])
        hfd = chosen["hfd"]
        return ({"HFD_DISTANCE": hfd["distance"], "HFD_LOW": hfd["low"], "HFD_HIGH": hfd["high"]},
                chosen["hazard"]["area_m2"])

    @staticmethod
    def _style(name, criterion, area, units):
        if name == "CELLS":
            return lambda layer: styles.style_cells(layer, area, criterion, units)
        if name == "HFD":
            return lambda layer: styles.style_circles(layer, criterion, units)
        if name == "RISK":
            return lambda layer: styles.style_risk_rings(layer, criterion)
        if name == "EXPOSURES":
            return lambda layer: styles.style_exposures(layer, criterion)
        return styles.style_site


def _check_criterion(description, criterion):
    """Refuses a CRITERION the description does not name, before it is flown."""
    if criterion is None:
        return
    names = [c.get("name") for c in description.get("hazards") or [] if isinstance(c, dict)]
    if criterion not in names:
        raise QgsProcessingException(
            f"no criterion {criterion!r} in the description ("
            + (f"it has {', '.join(repr(n) for n in names)})" if names else
               "it names no list of criteria)"))

"""What the fragtraj algorithms share: their naming, the program they run,
the site they are given and the styles their layers get when loaded."""

from qgis.core import (QgsCoordinateReferenceSystem, QgsCoordinateTransform, QgsPointXY,
                       QgsProcessingAlgorithm, QgsProcessingException,
                       QgsProcessingLayerPostProcessorInterface, QgsProcessingParameterEnum,
                       QgsProcessingParameterFeatureSource, QgsProcessingParameterPoint,
                       QgsProcessing, QgsWkbTypes)

from . import labels, program

WGS84 = QgsCoordinateReferenceSystem("EPSG:4326")
PROGRAM_SETTING = "FRAGTRAJ_PROGRAM"

# The flight a field takes, as the program names it; the first leaves it to
# the description (and the program's default when it names none).
FLIGHTS = (("as the description says", None), ("accurate", "accurate"),
           ("calculator", "calculator"))


# The stylers of the layers QGIS is to load, by layer: QGIS runs a copy of the
# algorithm and calls a layer's styler after that copy is gone, so they are
# kept here, one per output layer.
_STYLERS = {}


class Styler(QgsProcessingLayerPostProcessorInterface):
    """Calls STYLE(layer) on an output layer once QGIS has loaded it."""

    def __init__(self, style):
        super().__init__()
        self._style = style

    def postProcessLayer(self, layer, context, feedback):
        self._style(layer)


class FragtrajAlgorithm(QgsProcessingAlgorithm):
    """A fragtraj algorithm: NAME, TITLE and HELP are its class's."""

    NAME = TITLE = HELP = ""

    def createInstance(self):
        return type(self)()

    def name(self):
        return self.NAME

    def displayName(self):
        return self.TITLE

    def group(self):
        return "Fragments"

    def groupId(self):
        return "fragments"

    def shortHelpString(self):
        return self.HELP

    def program(self):
        """The fragtraj program the run uses."""
        return program.find_program(_configured_program())

    def add_flight(self, name="FLIGHT"):
        self.addParameter(QgsProcessingParameterEnum(
            name, "Flight", options=[text for text, _ in FLIGHTS], defaultValue=0))

    def flight(self, parameters, context, name="FLIGHT"):
        return FLIGHTS[self.parameterAsEnum(parameters, name, context)][1]

    def add_units(self):
        self.addParameter(QgsProcessingParameterEnum(
            "UNITS", "Units of the log and the labels (the files stay SI)",
            options=[text for text, _ in labels.SYSTEMS], defaultValue=0))

    def units(self, parameters, context):
        return labels.SYSTEMS[self.parameterAsEnum(parameters, "UNITS", context)][1]

    def add_site(self, optional_text):
        self.addParameter(QgsProcessingParameterPoint(
            "SITE_POINT", f"Site, a point in any CRS ({optional_text})", optional=True))
        self.addParameter(QgsProcessingParameterFeatureSource(
            "SITE_LAYER", f"Site, the one point of a layer ({optional_text})",
            [QgsProcessing.TypeVectorPoint], optional=True))

    def site(self, parameters, context):
        """(latitude, longitude, CRS it was given in) of the site, or None."""
        given_point = parameters.get("SITE_POINT") not in (None, "")
        source = self.parameterAsSource(parameters, "SITE_LAYER", context)
        if given_point and source is not None:
            raise QgsProcessingException("the site is given twice, as a point and as a layer: "
                                         "give one")
        if given_point:
            crs = self.parameterAsPointCrs(parameters, "SITE_POINT", context)
            point = self.parameterAsPoint(parameters, "SITE_POINT", context, crs)
        elif source is not None:
            points = [f.geometry() for f in source.getFeatures() if f.hasGeometry()]
            if len(points) != 1 or QgsWkbTypes.isMultiType(points[0].wkbType()) and \
                    points[0].constGet().numGeometries() != 1:
                raise QgsProcessingException(
                    f"the site layer holds {len(points)} points: select the one of the site")
            crs = source.sourceCrs()
            point = QgsPointXY(points[0].vertexAt(0))
        else:
            return None
        if not crs.isValid():
            raise QgsProcessingException("the site's point has no coordinate reference system")
        transform = QgsCoordinateTransform(crs, WGS84, context.transformContext())
        try:
            on_earth = transform.transform(point)
        except Exception as error:  # a transform refused: one line
            raise QgsProcessingException(f"the site cannot be placed on the Earth: {error}") \
                from None
        return on_earth.y(), on_earth.x(), crs

    def style_on_load(self, context, destination, style, name=None):
        """STYLE(layer) once the output DESTINATION is loaded, named NAME."""
        if not destination or not context.willLoadLayerOnCompletion(destination):
            return
        styler = _STYLERS[destination] = Styler(style)
        details = context.layerToLoadOnCompletionDetails(destination)
        if name:
            details.name = name
        details.setPostProcessor(styler)


def _configured_program():
    try:
        from processing.core.ProcessingConfig import ProcessingConfig
    except ImportError:  # Processing's own plugin absent: no setting
        return ""
    return ProcessingConfig.getSetting(PROGRAM_SETTING) or ""

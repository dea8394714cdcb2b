"""Report of a field run: fragtraj report on a field's outputs folder."""

import os

from qgis.core import (QgsProcessingException, QgsProcessingParameterFile,
                       QgsProcessingParameterFileDestination)

from . import program
from .algorithm import FragtrajAlgorithm


class FieldReport(FragtrajAlgorithm):
    NAME = "fieldreport"
    TITLE = "Report of a field run"
    HELP = ("Makes the report of a field's outputs folder (fragtraj report): its answer, map, "
            "rings, counts, assumptions and provenance in one document, an HTML page that "
            "needs nothing beside it or A4 pages of PDF, by the file's suffix.")

    def initAlgorithm(self, config=None):
        self.addParameter(QgsProcessingParameterFile(
            "FOLDER", "Field's outputs folder", behavior=QgsProcessingParameterFile.Folder))
        self.addParameter(QgsProcessingParameterFileDestination(
            "OUTPUT", "Report", fileFilter="HTML files (*.html);;PDF files (*.pdf)"))

    def processAlgorithm(self, parameters, context, feedback):
        folder = os.path.abspath(self.parameterAsFile(parameters, "FOLDER", context))
        report = os.path.abspath(self.parameterAsFileOutput(parameters, "OUTPUT", context))
        if not os.path.isdir(folder):
            raise QgsProcessingException(f"{folder}: no such folder")
        said = program.run([self.program(), "report", folder, "-o", report], feedback)
        for line in said.strip().splitlines():
            feedback.pushInfo(line)
        feedback.setProgress(100)
        return {"OUTPUT": report}

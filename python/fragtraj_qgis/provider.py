"""The fragtraj Processing provider: it lists the algorithms and holds the
setting that names the program they run."""

import os

from qgis.core import QgsProcessingProvider
from qgis.PyQt.QtGui import QIcon

from .algorithm import PROGRAM_SETTING
from .envelope_algorithm import CaseEnvelope
from .field_algorithm import FieldAtSite
from .report_algorithm import FieldReport

ALGORITHMS = (FieldAtSite, FieldReport, CaseEnvelope)


class FragtrajProvider(QgsProcessingProvider):

    def id(self):
        return "fragtraj"

    def name(self):
        return "fragtraj"

    def longName(self):
        return "fragtraj: fragment fields, reports and safety envelopes"

    def icon(self):
        return QIcon(os.path.join(os.path.dirname(__file__), "icon.svg"))

    def load(self):
        try:
            from processing.core.ProcessingConfig import ProcessingConfig, Setting
        except ImportError:  # run outside QGIS's Processing plugin: no settings page
            return super().load()
        ProcessingConfig.settingIcons[self.name()] = self.icon()
        ProcessingConfig.addSetting(Setting(
            self.name(), PROGRAM_SETTING,
            "fragtraj program (empty: the one installed beside the plugin, else on PATH)",
            "", valuetype=Setting.FILE))
        ProcessingConfig.readSettings()
        return super().load()

    def unload(self):
        try:
            from processing.core.ProcessingConfig import ProcessingConfig
            ProcessingConfig.removeSetting(PROGRAM_SETTING)
        except (ImportError, KeyError):
            pass
        super().unload()

    def loadAlgorithms(self):
        for algorithm in ALGORITHMS:
            self.addAlgorithm(algorithm())

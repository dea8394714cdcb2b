"""The QGIS plugin around the provider: it adds the provider to Processing
when QGIS starts (and in qgis_process) and takes it away when unloaded."""

from qgis.core import QgsApplication

from .provider import FragtrajProvider


class FragtrajPlugin:

    def __init__(self, iface=None):
        self.iface = iface
        self.provider = None

    def initProcessing(self):
        if self.provider is None:
            self.provider = FragtrajProvider()
            QgsApplication.processingRegistry().addProvider(self.provider)

    def initGui(self):
        self.initProcessing()

    def unload(self):
        if self.provider is not None:
            QgsApplication.processingRegistry().removeProvider(self.provider)
            self.provider = None

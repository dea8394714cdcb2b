"""fragtraj's QGIS Processing provider, as a QGIS plugin: fragment fields at
a site as styled layers, their reports and the safety envelope of a case, each
run by the installed fragtraj program."""


def classFactory(iface):
    from .plugin import FragtrajPlugin
    return FragtrajPlugin(iface)

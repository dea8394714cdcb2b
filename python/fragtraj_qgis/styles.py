"""How the layers look: the cells graduated by hazardous density on the
field map's colour scale (viridis over the log of the density, a decade
either side of the limit at least, a cell with none in the grey at the bar's
foot), the cells at or over the limit outlined
in the HFD's colour, the HFD bold and its 95 % interval dashed, the site a
cross, the envelope's rings by height."""

import math

from qgis.core import (QgsClassificationPrettyBreaks, QgsFillSymbol, QgsGradientColorRamp,
                       QgsGraduatedSymbolRenderer, QgsLineSymbol, QgsMarkerSymbol,
                       QgsPalLayerSettings, QgsProperty, QgsRendererRange, QgsRuleBasedRenderer,
                       QgsStyle, QgsTextBufferSettings, QgsTextFormat,
                       QgsVectorLayerSimpleLabeling)
from qgis.PyQt.QtCore import Qt
from qgis.PyQt.QtGui import QColor

from . import labels

# The field map's colours: the HFD's (Okabe & Ito's vermilion), a cell's
# with no hazardous fragment (the colour bar's foot) and the cells' outline.
HFD_COLOUR = "#D55E00"
EMPTY_COLOUR = "#e4e4e4"
OUTLINE = "#8c8c8c"


def density_scale(densities, limit):
    """The ends of the colour scale, as the field map takes them: the
    densities met, widened to a decade either side of LIMIT."""
    positive = [d for d in densities if d and d > 0]
    return (min(min(positive, default=limit / 10), limit / 10),
            max(max(positive, default=limit * 10), limit * 10))


def scale_position(value, low, high):
    """Where VALUE lies on the log scale from LOW to HIGH, 0 to 1."""
    return min(1.0, max(0.0, math.log(value / low) / math.log(high / low)))


def class_breaks(low, high, limit):
    """LOW, the limit, HIGH and the 1-2-5 steps of each decade between them."""
    breaks = {low, high, limit}
    for decade in range(math.floor(math.log10(low)), math.ceil(math.log10(high)) + 1):
        for step in (1, 2, 5):
            value = step * 10.0 ** decade
            if low < value < high:
                breaks.add(value)
    # A step within a few per cent of the limit would make a sliver of a class.
    return sorted(b for b in breaks if b in (low, high, limit) or abs(math.log(b / limit)) > 0.25)


def _in_si(shown, exact, units):
    """The class breaks SHOWN (per unit area shown) per m² again: the ends
    and the limit as their EXACT values, the round steps between divided back."""
    by_shown = {labels.density_value(v, units): v for v in exact}
    return [by_shown.get(b, b / labels.density_value(1, units)) for b in shown]


def viridis():
    """The viridis ramp QGIS carries (the same stops as matplotlib's)."""
    ramp = QgsStyle.defaultStyle().colorRamp("Viridis")
    return ramp if ramp is not None else QgsGradientColorRamp(QColor("#440154"), QColor("#fde725"))


def criterion_filter(layer, criterion):
    """With a list of criteria on the layer, an expression that keeps
    CRITERION's features (by default the first's), and its name; else
    (None, None)."""
    index = layer.fields().indexOf("hazard")
    if index < 0:
        return None, None
    names = list(dict.fromkeys(f.attribute(index) for f in layer.getFeatures()))
    if not names:
        return None, None
    name = criterion or names[0]
    quoted = name.replace("'", "''")
    return f"\"hazard\" = '{quoted}'", name


def style_cells(layer, area_m2, criterion=None, units="si"):
    """Graduates LAYER's cells by their hazardous density; a criterion of a
    list is shown alone. Returns the colour scale's ends."""
    where, _ = criterion_filter(layer, criterion)
    if where:
        layer.setSubsetString(where)
    limit = 1 / area_m2
    low, high = density_scale((f["hazardous_density"] for f in layer.getFeatures()), limit)
    ramp = viridis()
    ranges = [QgsRendererRange(0, 0, _cell_symbol(QColor(EMPTY_COLOUR), OUTLINE),
                               "no hazardous fragment")]
    breaks = _in_si(class_breaks(*(labels.density_value(v, units) for v in (low, high, limit))),
                    (low, high, limit), units)
    for lower, upper in zip(breaks, breaks[1:]):
        over = lower >= limit
        colour = ramp.color(scale_position(math.sqrt(lower * upper), low, high))
        # Ranges hold both their ends: the class below the limit stops short
        # of it, so that a cell at the limit is drawn as one over it.
        top = math.nextafter(upper, 0) if upper == limit else upper
        # The first class from the limit says so; its outline marks it and those over it.
        limit_text = f" (the limit, {labels.limit(area_m2, units)})" if lower == limit else ""
        text = (f"{labels.number(labels.density_value(lower, units))}{limit_text} – "
                f"{labels.number(labels.density_value(upper, units))}")
        ranges.append(QgsRendererRange(lower, top, _cell_symbol(colour, HFD_COLOUR if over
                                                                else OUTLINE), text))
    renderer = QgsGraduatedSymbolRenderer("hazardous_density", ranges)
    renderer.setSourceColorRamp(ramp)
    layer.setRenderer(renderer)
    layer.triggerRepaint()
    return low, high


def _cell_symbol(fill, outline):
    over = outline == HFD_COLOUR
    return QgsFillSymbol.createSimple({
        "color": fill.name(), "style": "solid", "outline_color": outline,
        "outline_width": "0.4" if over else "0.1", "outline_width_unit": "MM"})


def style_circles(layer, criterion=None, units="si"):
    """The HFD as a bold circle, its interval's ends dashed, each labelled."""
    where, _ = criterion_filter(layer, criterion)
    root = QgsRuleBasedRenderer.Rule(None)
    for kinds, width, dashed, text in ((("hfd",), "0.9", False, "HFD"),
                                       (("hfd_low", "hfd_high"), "0.4", True,
                                        "95 % interval of the HFD")):
        symbol = QgsFillSymbol.createSimple({
            "style": "no", "outline_color": HFD_COLOUR, "outline_width": width,
            "outline_width_unit": "MM", "outline_style": "dash" if dashed else "solid"})
        test = "\"kind\" IN (" + ", ".join(f"'{k}'" for k in kinds) + ")"
        root.appendChild(QgsRuleBasedRenderer.Rule(symbol, 0, 0,
                                                   f"{test} AND {where}" if where else test,
                                                   text))
    layer.setRenderer(QgsRuleBasedRenderer(root))
    radius = labels.length_expression("radius", units)
    text = (f"CASE WHEN \"kind\" = 'hfd' THEN 'HFD ' || {radius} "
            f"WHEN \"kind\" = 'hfd_low' THEN '95 % from ' || {radius} "
            f"ELSE '95 % to ' || {radius} END")
    _label(layer, f"CASE WHEN {where} THEN {text} END" if where else text, HFD_COLOUR,
           QgsPalLayerSettings.Line)
    settings = layer.labeling().settings()
    settings.dataDefinedProperties().setProperty(
        QgsPalLayerSettings.Bold, QgsProperty.fromExpression("\"kind\" = 'hfd'"))
    layer.setLabeling(QgsVectorLayerSimpleLabeling(settings))


# A risk ring's line by its chance: the 1 % ring, about the criterion's
# limit for a standing person, the boldest.
_RISK_LINES = ((0.01, "0.8", "solid"), (0.001, "0.5", "dash"), (0.0001, "0.35", "dot"))
RISK_COLOUR = "#CC79A7"  # Okabe & Ito's reddish purple, apart from the HFD's vermilion


def style_risk_rings(layer, criterion=None):
    """Each risk ring by its chance, labelled with it."""
    where, _ = criterion_filter(layer, criterion)
    root = QgsRuleBasedRenderer.Rule(None)
    for chance, width, pen in _RISK_LINES:
        symbol = QgsLineSymbol.createSimple({"line_color": RISK_COLOUR, "line_width": width,
                                             "line_width_unit": "MM", "line_style": pen})
        test = f"\"p_struck\" = {chance!r}"
        root.appendChild(QgsRuleBasedRenderer.Rule(
            symbol, 0, 0, f"{test} AND {where}" if where else test,
            f"under {_percent(chance)} beyond"))
    layer.setRenderer(QgsRuleBasedRenderer(root))
    text = "format_number(\"p_struck\" * 100, 2) || ' %'"
    _label(layer, f"CASE WHEN {where} THEN {text} END" if where else text, RISK_COLOUR,
           QgsPalLayerSettings.Line)


def style_exposures(layer, criterion=None):
    """Each place by its chance against the 1 % of the criterion's limit,
    labelled with its name and chance; a place beyond the rings grey."""
    where, _ = criterion_filter(layer, criterion)
    root = QgsRuleBasedRenderer.Rule(None)
    for test, colour, text in (("\"p_struck\" >= 0.01", HFD_COLOUR, "struck with 1 % or more"),
                               ("\"p_struck\" < 0.01", "#0072B2", "struck with less than 1 %"),
                               ("\"p_struck\" IS NULL", OUTLINE, "beyond the rings: no figure")):
        symbol = QgsMarkerSymbol.createSimple({"name": "circle", "color": colour, "size": "3.2",
                                               "outline_color": "white", "outline_width": "0.4",
                                               "size_unit": "MM"})
        root.appendChild(QgsRuleBasedRenderer.Rule(
            symbol, 0, 0, f"{test} AND {where}" if where else test, text))
    layer.setRenderer(QgsRuleBasedRenderer(root))
    text = ("\"name\" || coalesce(' ' || format_number(\"p_struck\" * 100, 3) || ' %', '')")
    _label(layer, f"CASE WHEN {where} THEN {text} END" if where else text, "black",
           QgsPalLayerSettings.OrderedPositionsAroundPoint)


def _percent(chance):
    return f"{chance * 100:g} %"


def _label(layer, expression, colour, placement):
    settings = QgsPalLayerSettings()
    settings.isExpression = True
    settings.fieldName = expression
    settings.placement = placement
    settings.setFormat(_text_format(colour))
    layer.setLabeling(QgsVectorLayerSimpleLabeling(settings))
    layer.setLabelsEnabled(True)
    layer.triggerRepaint()


def style_site(layer):
    layer.setRenderer(layer.renderer().__class__(QgsMarkerSymbol.createSimple({
        "name": "cross2", "color": "black", "outline_color": "black", "size": "5",
        "outline_width": "0.6", "size_unit": "MM"})))
    layer.triggerRepaint()


def style_envelope(layer, classes=7, units="si"):
    """The envelope's rings graduated by the greatest height over them, in
    round steps, the ground range's edge drawn."""
    renderer = QgsGraduatedSymbolRenderer("height")
    renderer.setClassificationMethod(QgsClassificationPrettyBreaks())
    renderer.setSourceSymbol(QgsFillSymbol.createSimple({"outline_style": "no"}))
    renderer.setSourceColorRamp(QgsStyle.defaultStyle().colorRamp("Blues")
                                or QgsGradientColorRamp(QColor("#f7fbff"), QColor("#08306b")))
    renderer.updateClasses(layer, classes)
    for i, item in enumerate(renderer.ranges()):
        renderer.updateRangeLabel(i, f"{labels.length(item.lowerValue(), units)} to "
                                     f"{labels.length(item.upperValue(), units)} high")
        # Edged in its own colour: neighbouring rings meet without a seam.
        symbol = item.symbol().clone()
        symbol.symbolLayer(0).setStrokeStyle(Qt.SolidLine)
        symbol.symbolLayer(0).setStrokeColor(symbol.color())
        symbol.symbolLayer(0).setStrokeWidth(0.15)
        renderer.updateRangeSymbol(i, symbol)
    layer.setRenderer(renderer)
    layer.triggerRepaint()


def _text_format(colour):
    text = QgsTextFormat()
    text.setSize(8)
    text.setColor(QColor(colour))
    buffer = QgsTextBufferSettings()
    buffer.setEnabled(True)
    buffer.setSize(1)
    buffer.setColor(QColor("white"))
    text.setBuffer(buffer)
    return text

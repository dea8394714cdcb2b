"""rings.geojson as QGIS features: one layer per kind of feature, each
feature's properties and coordinates exactly the file's."""

import json

from qgis.core import (QgsFeature, QgsField, QgsFields, QgsGeometry, QgsLineString, QgsPoint,
                       QgsPolygon, QgsProcessingException, QgsWkbTypes)
from qgis.PyQt.QtCore import QVariant

# The map's kinds of feature, by the layer they go to.
CELLS = ("cell",)
HFD_CIRCLES = ("hfd", "hfd_low", "hfd_high")
RISK_RINGS = ("risk",)
EXPOSURES = ("exposure",)
SITE = ("site",)


def read_map(path):
    """The features of the FeatureCollection at PATH."""
    try:
        with open(path, encoding="utf-8") as f:
            collection = json.load(f)
    except (OSError, ValueError) as error:
        raise QgsProcessingException(f"{path}: not a readable map ({error})") from None
    features = collection.get("features") if isinstance(collection, dict) else None
    if not isinstance(features, list):
        raise QgsProcessingException(f"{path}: not a FeatureCollection")
    return features


def of_kinds(features, kinds):
    return [f for f in features if (f.get("properties") or {}).get("kind") in kinds]


def fields_of(features):
    """The properties of FEATURES as fields, in the order the file gives
    them: whole numbers as 64-bit integers, other numbers as doubles, the
    rest as text."""
    names, types = [], {}
    for feature in features:
        for name, value in feature["properties"].items():
            if name not in types:
                names.append(name)
                types[name] = None
            kind = _type_of(value)
            if kind is not None and types[name] != QVariant.String:
                if types[name] is None or kind == QVariant.String:
                    types[name] = kind
                elif types[name] != kind:  # whole numbers and others: doubles
                    types[name] = QVariant.Double
    fields = QgsFields()
    for name in names:
        fields.append(QgsField(name, types[name] or QVariant.String))
    return fields


def _type_of(value):
    if value is None:
        return None
    if isinstance(value, bool):
        return QVariant.String
    if isinstance(value, int):
        return QVariant.LongLong
    if isinstance(value, float):
        return QVariant.Double
    return QVariant.String


_GEOMETRIES = {QgsWkbTypes.Point: "Point", QgsWkbTypes.LineString: "LineString",
               QgsWkbTypes.Polygon: "Polygon"}


def check_geometries(features, expected):
    """Refuses FEATURES unless each has no geometry or one of the type EXPECTED."""
    other = {f["geometry"]["type"] for f in features if f.get("geometry")} - {_GEOMETRIES[expected]}
    if other:
        kinds = ", ".join(sorted({f["properties"]["kind"] for f in features}))
        raise QgsProcessingException(f"the map's {kinds} features hold a {sorted(other)[0]}, "
                                     f"where a {_GEOMETRIES[expected]} is expected")


def feature(source, fields):
    """The QgsFeature of the GeoJSON feature SOURCE with FIELDS."""
    out = QgsFeature(fields)
    properties = source["properties"]
    out.setAttributes([_attribute(properties.get(fields.at(i).name()))
                       for i in range(fields.count())])
    if source.get("geometry"):
        out.setGeometry(geometry(source["geometry"]))
    return out


def _attribute(value):
    if isinstance(value, (dict, list, bool)):
        return json.dumps(value)
    return value


def geometry(shape):
    """A GeoJSON Point, LineString or Polygon as a QgsGeometry, its
    coordinates the very doubles of the file."""
    kind, coordinates = shape["type"], shape["coordinates"]
    if kind == "Point":
        return QgsGeometry(QgsPoint(*coordinates[:2]))
    if kind == "LineString":
        return QgsGeometry(_line(coordinates))
    if kind == "Polygon":
        polygon = QgsPolygon()
        polygon.setExteriorRing(_line(coordinates[0]))
        for hole in coordinates[1:]:
            polygon.addInteriorRing(_line(hole))
        return QgsGeometry(polygon)
    raise QgsProcessingException(f"a {kind} on the map, where points, lines and polygons are expected")


def _line(positions):
    return QgsLineString([p[0] for p in positions], [p[1] for p in positions])


def write(sink, features, fields, feedback, share):
    """Adds FEATURES to SINK, moving FEEDBACK's progress over SHARE of the
    bar from where it stands."""
    start = feedback.progress()
    for i, source in enumerate(features):
        if feedback.isCanceled():
            return
        sink.addFeature(feature(source, fields))
        if i % 100 == 0:
            feedback.setProgress(start + share * (i + 1) / max(1, len(features)))
    feedback.setProgress(start + share)

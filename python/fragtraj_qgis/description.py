"""A field description read as the program reads it (a key given twice is
refused), changed where the algorithm's parameters say, and written back."""

import json
import os

from qgis.core import QgsProcessingException


def _pairs(path):
    def hook(pairs):
        seen = {}
        for key, value in pairs:
            if key in seen:
                raise QgsProcessingException(f"{os.path.basename(path)}: {key}: given twice")
            seen[key] = value
        return seen
    return hook


def read(path):
    """The description at PATH as a dict; refused in one line."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as error:
        raise QgsProcessingException(f"{path}: {error.strerror}") from None
    except UnicodeDecodeError:
        raise QgsProcessingException(f"{path}: not UTF-8 text") from None
    try:
        description = json.loads(text, object_pairs_hook=_pairs(path))
    except json.JSONDecodeError as error:
        raise QgsProcessingException(f"{os.path.basename(path)}: not JSON: {error.msg} "
                                     f"(line {error.lineno}, column {error.colno})") from None
    if not isinstance(description, dict):
        raise QgsProcessingException(f"{os.path.basename(path)}: not a JSON object")
    return description


# How the bearings of a description placed at a clicked site are measured.
NORTHS = ("as the description's site says (true north without one)", "true north",
          "grid north of the site's coordinate reference system")


def placed(description, site, north):
    """DESCRIPTION with its site at SITE (latitude, longitude, CRS), bearings
    by NORTHS[NORTH]. SITE None: the description's own site, which it must have."""
    changed = dict(description)
    if site is None:
        if "site" not in description:
            raise QgsProcessingException('no site: give a point or a point layer, or a '
                                         'description with a "site"')
        return changed
    latitude, longitude, crs = site
    own = description.get("site") if isinstance(description.get("site"), dict) else {}
    new = {"latitude": latitude, "longitude": longitude}
    if north == 0:
        new.update({k: v for k, v in own.items() if k in ("north", "grid")})
    elif north == 2:
        if crs.isGeographic() or not crs.authid():
            raise QgsProcessingException(
                f"the site's CRS ({crs.authid() or crs.description()}) is not a projected grid "
                "with an authority code: choose true north, or give the point in the grid")
        new.update({"north": "grid", "grid": crs.authid()})
    changed["site"] = new
    return changed


def with_changes(description, flight=None, fragments=None, places=None):
    """DESCRIPTION with the FLIGHT, the FRAGMENTS flown and the exposed
    PLACES given in place of its own."""
    changed = dict(description)
    if places is not None:
        changed["exposures"] = places
    if flight:
        changed["flight"] = flight
    if fragments:
        changed["fragments_flown"] = fragments
    return changed


# Keys whose text value names a file, relative to the description's folder.
_PATH_KEYS = ("fragments", "exposures")


def with_paths_from(description, given):
    """DESCRIPTION with each relative file it names made absolute from the
    folder of GIVEN, so that a copy written elsewhere names the same files."""
    changed = dict(description)
    folder = os.path.dirname(os.path.abspath(given))
    for key in _PATH_KEYS:
        value = changed.get(key)
        if isinstance(value, str) and value and not os.path.isabs(value):
            changed[key] = os.path.normpath(os.path.join(folder, value))
    return changed


def write(description, path, given):
    """Writes DESCRIPTION to PATH, never over the file GIVEN it came from."""
    if os.path.exists(path) and os.path.samefile(path, given):
        raise QgsProcessingException(f"{path}: the outputs folder's description would replace "
                                     "the description given: choose another folder")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(description, f, indent=2, ensure_ascii=False)
        f.write("\n")


def fragments_flown(description):
    flown = description.get("fragments_flown")
    return flown if isinstance(flown, int) and not isinstance(flown, bool) and flown > 0 else 0

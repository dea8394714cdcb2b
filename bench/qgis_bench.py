#!/usr/bin/python3
"""The QGIS provider's cost: "Fragment field at a site" on the worked example
at its site (100 000 fragments, flown in shards for its progress bar, then
its map written as five layers) against one `fragtraj field` of the same
description, best of three each.

Usage: bench/qgis_bench.py build/fragtraj   (QGIS's Python: python3-qgis)
"""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DESCRIPTION = os.path.join(ROOT, "examples", "shell_field_site.json")
LAYERS = ("CELLS", "HFD", "RISK", "EXPOSURES", "SITE")


def best_of(run, repeats=3):
    best = float("inf")
    for _ in range(repeats):
        with tempfile.TemporaryDirectory(prefix="fragtraj-bench-") as folder:
            start = time.perf_counter()
            run(folder)
            best = min(best, time.perf_counter() - start)
    return best


def main():
    program = os.path.abspath(sys.argv[1])
    os.environ.update(FRAGTRAJ_EXECUTABLE=program, QT_QPA_PLATFORM="offscreen")
    sys.path.insert(0, os.path.join(ROOT, "python"))
    from qgis.core import QgsApplication

    app = QgsApplication([], False)
    app.initQgis()
    # QGIS's own plugins, Processing among them.
    sys.path.append(os.path.join(QgsApplication.pkgDataPath(), "python", "plugins"))
    import processing
    from processing.core.Processing import Processing

    import fragtraj_qgis

    Processing.initialize()
    plugin = fragtraj_qgis.classFactory(None)
    plugin.initProcessing()
    direct = best_of(lambda folder: subprocess.run(
        [program, "field", DESCRIPTION, "--quiet", "--out", folder], check=True))
    provider = best_of(lambda folder: processing.run("fragtraj:fieldatsite", {
        "DESCRIPTION": DESCRIPTION, "OUT_FOLDER": folder,
        **dict.fromkeys(LAYERS, "TEMPORARY_OUTPUT")}))
    print(f"fragtraj field: {direct:.2f} s; Fragment field at a site: {provider:.2f} s "
          f"({provider - direct:+.2f} s for the shards, the merge and the layers)")
    plugin.unload()
    app.exitQgis()


if __name__ == "__main__":
    main()

"""The Python package's build: scikit-build configures and builds the
project's CMake tree (tests and benchmarks off), installs the package with
the program inside it, and setuptools makes the wheel of it."""

import os
import pathlib
import re
import sys

from skbuild import setup

HERE = pathlib.Path(__file__).resolve().parent
VERSION = re.search(r"project\(fragtraj VERSION ([0-9.]+)",
                    (HERE / "CMakeLists.txt").read_text(encoding="utf-8")).group(1)

setup(
    name="fragtraj",
    version=VERSION,
    description="The exact trajectory of one fragment, fragment fields and worst-case throws",
    long_description=(HERE / "README.md").read_text(encoding="utf-8"),
    long_description_content_type="text/markdown",
    # As the README and LICENSE say: version 2 or any later version.
    license="GPL-2.0-or-later",
    classifiers=["License :: OSI Approved :: GNU General Public License v2 or later (GPLv2+)"],
    python_requires=">=3.11",
    packages=["fragtraj"],
    package_dir={"fragtraj": "python/fragtraj"},
    cmake_install_dir="python",
    cmake_install_target="install/strip",
    # scikit-build's build type is Release: with the optimisation of the
    # project's own builds (RelWithDebInfo), and stripped.
    cmake_args=["-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG", "-DBUILD_TESTING=OFF",
                # The interpreter itself, not a virtual environment's link to it.
                f"-DPython3_EXECUTABLE={os.path.realpath(sys.executable)}"],
    install_requires=["numpy"],
    extras_require={"plot": ["matplotlib"], "cluster": ["distributed", "tqdm"],
                    "tables": ["pandas"]},
    entry_points={"console_scripts": ["fragtraj = fragtraj._program:main",
                                      "fragtraj-worker = fragtraj._worker:main"]},
    zip_safe=False,
)

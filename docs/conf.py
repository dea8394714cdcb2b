"""Sphinx configuration of fragtraj's guide, command reference, Python API and
manual pages.

The reference runs the built program (its `--help`) and imports the built
package: FRAGTRAJ_BUILD_DIR names the build tree (`make docs` and the build's
`docs` and `man` targets set it; default: ../build).
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.abspath(os.environ.get("FRAGTRAJ_BUILD_DIR", os.path.join(HERE, "..", "build")))

project = "fragtraj"
author = "the fragtraj developers"
copyright = "the fragtraj developers; GPL-2.0-or-later"
release = version = os.environ.get("FRAGTRAJ_VERSION", "1.0")

extensions = [
    "myst_parser",
    "sphinx.ext.autodoc",
    "numpydoc",
    "sphinxcontrib.programoutput",
]
source_suffix = {".md": "markdown", ".rst": "restructuredtext"}
root_doc = "index"
exclude_patterns = ["_build"]

# Headings up to ### get anchors, so a page links to another's section as
# [text](page.md#the-heading).
myst_heading_anchors = 3
myst_enable_extensions = ["deflist"]

# The built package and the built program, before anything else of that name.
sys.path.insert(0, os.path.join(BUILD, "python"))
os.environ["PATH"] = BUILD + os.pathsep + os.environ.get("PATH", "")

autodoc_typehints = "none"         # the numpydoc sections say the types
numpydoc_show_class_members = False
numpydoc_class_members_toctree = False

html_theme = "alabaster"
html_title = "fragtraj"

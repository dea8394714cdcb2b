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

# The command reference: one page per command in commands/, each its manual
# page too. A page names its command in its `command-options` block; the
# manual's NAME line is the first line of that command's --help.
sys.path.insert(0, os.path.join(HERE, "_ext"))
extensions.append("command_help")
fragtraj_build_dir = BUILD


def _man_pages():
    import glob
    import re

    import command_help

    pages = []
    for path in sorted(glob.glob(os.path.join(HERE, "commands", "fragtraj*.md"))):
        name = os.path.splitext(os.path.basename(path))[0]
        with open(path, encoding="utf-8") as f:
            command = re.search(r"^```\{command-options\} (.+)$", f.read(), re.M)[1]
        if command.startswith("python3") and not command_help.has_package(BUILD):
            continue  # a build without the Python package has no such command
        parts = command_help.parse(command_help.help_text(command, BUILD))
        first = (parts["summary"] or parts["description"]).split("\n\n")[0]
        first = first.replace("\n", " ").rstrip(".")
        if command == "fragtraj":
            first = "exterior ballistics of one fragment: the calculator and its commands"
        pages.append((f"commands/{name}", name, first[0].lower() + first[1:], [], 1))
    return pages


man_pages = _man_pages()
man_make_section_directory = False
man_show_urls = False

# The manual pages alone (`-t man`): the command reference without the guide
# and the Python API, so a build without the package makes them too.
if tags.has("man"):  # noqa: F821 (Sphinx provides tags)
    root_doc = "commands/index"
    exclude_patterns += ["index.md", "api.md", "guide"]


def _skip_tuple_fields(app, what, name, obj, skip, options):
    # A named tuple's fields are described in its class's docstring; their own
    # docstrings only say "Alias for field number N".
    doc = getattr(obj, "__doc__", None) or ""
    return True if doc.startswith("Alias for field number") else None


def setup(app):
    app.connect("autodoc-skip-member", _skip_tuple_fields)

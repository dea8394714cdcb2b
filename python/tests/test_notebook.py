"""The example notebook runs from top to bottom in a fresh kernel, each cell
checking what it shows, and is kept in the repository without outputs."""

import os

import pytest

nbformat = pytest.importorskip("nbformat")
nbclient = pytest.importorskip("nbclient")

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
NOTEBOOK = os.path.join(EXAMPLES, "fragment_hazard.ipynb")


def test_the_notebook_runs_and_shows_its_pictures_and_table(executable, monkeypatch):
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    code = [cell for cell in notebook.cells if cell.cell_type == "code"]
    assert all(not cell.outputs and cell.execution_count is None for cell in code), \
        "the notebook is kept without outputs"
    # Its kernel draws as a notebook does, not with the tests' file backend.
    monkeypatch.delenv("MPLBACKEND", raising=False)
    nbclient.NotebookClient(notebook, timeout=600, kernel_name="python3",
                            resources={"metadata": {"path": EXAMPLES}}).execute()
    errors = [o for cell in code for o in cell.outputs if o.output_type == "error"]
    assert errors == []
    shown = [set(o.get("data", {})) for cell in code for o in cell.outputs
             if o.output_type in ("execute_result", "display_data")]
    assert sum("image/png" in kinds for kinds in shown) == 2  # the envelope and the map
    assert "text/html" in shown[-1]  # the sweep's table

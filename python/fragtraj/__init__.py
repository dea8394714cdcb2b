"""fragtraj: the exact trajectory of one fragment, from Python.

The same model as the interactive calculator and the ``fragtraj`` commands,
bit for bit: ``run`` one case, ``table`` its path step by step, ``batch`` many
cases in parallel as NumPy columns. Entries are named as on the command line
(``ENTRY_NAMES``); ``example_case()`` gives the calculator's example.
"""

# First of all: from another interpreter, say which one the core was built for.
from ._interpreter import load_core as _load_core

_load_core()

from ._api import (  # noqa: E402
    ENTRY_NAMES,
    RESULT_NAMES,
    TableResult,
    batch,
    example_case,
    run,
    table,
)
from . import _build_info  # noqa: E402
from ._field import FieldError, FieldResult, field  # noqa: E402
from ._result import Result  # noqa: E402
from ._worstcase import MaxRangeResult, Solution, maxrange, maxrange_grid, solve  # noqa: E402

__version__ = _build_info.fragtraj_version

__all__ = [
    "ENTRY_NAMES",
    "FieldError",
    "FieldResult",
    "MaxRangeResult",
    "RESULT_NAMES",
    "Result",
    "Solution",
    "TableResult",
    "batch",
    "example_case",
    "field",
    "maxrange",
    "maxrange_grid",
    "run",
    "solve",
    "table",
]

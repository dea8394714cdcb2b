"""The compiled core only loads in the interpreter it was built for; from any
other, say which one that is instead of failing somewhere inside."""

import importlib
import sys
import sysconfig

from . import _build_info


def _mismatch(cause=None):
    here = f"{sys.executable} (Python {sys.version.split()[0]})"
    message = (
        f"fragtraj was built for {_build_info.executable} (Python {_build_info.version}), "
        f"but this is {here}: run it with {_build_info.executable}, or build fragtraj "
        f"with -DPython3_EXECUTABLE=<this interpreter>"
    )
    if cause is not None:
        message += f" ({type(cause).__name__}: {cause})"
    return ImportError(message)


def load_core():
    """Imports and returns the compiled core, or raises ImportError naming the
    interpreter it was built for."""
    if (sys.base_prefix != _build_info.base_prefix
            or sysconfig.get_config_var("SOABI") != _build_info.soabi):
        raise _mismatch()
    try:
        importlib.import_module("numpy")  # the core's arrays are NumPy's
        from . import _core
    except ImportError as error:
        raise _mismatch(error) from error
    return _core

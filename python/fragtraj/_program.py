"""The ``fragtraj`` program that the package runs for the field and the
pictures' searches: the copy the package carries (a wheel's ``bin`` folder, or
the build tree's link to the program it built), the one an install put in the
prefix's ``bin``, or another one named or found on ``PATH``."""

import os
import shutil
import sys

_HERE = os.path.dirname(os.path.abspath(__file__))

# The package's own program: inside it (a wheel, the build tree), else in the
# bin folder of the prefix whose lib/python3.X/site-packages holds it.
OWN_PROGRAMS = (
    os.path.join(_HERE, "bin", "fragtraj"),
    os.path.normpath(os.path.join(_HERE, "..", "..", "..", "..", "bin", "fragtraj")),
)


class ProgramNotFound(RuntimeError):
    """No ``fragtraj`` program is there to run."""


def _runnable(path):
    return bool(path) and os.path.isfile(path) and os.access(path, os.X_OK)


def own_program(besides=None):
    """The package's own program, or None; never the file BESIDES (the
    console script, which may sit in the prefix's bin folder itself)."""
    for path in OWN_PROGRAMS:
        if _runnable(path) and not (besides and os.path.exists(besides)
                                    and os.path.samefile(path, besides)):
            return path
    return None


def find_program(executable=None):
    """The ``fragtraj`` program to run: EXECUTABLE when given, else
    ``$FRAGTRAJ_EXECUTABLE``, else the package's own, else ``fragtraj`` on
    ``PATH``. Raises ProgramNotFound when there is none."""
    if executable is not None:
        if not _runnable(executable):
            raise ProgramNotFound(f"{executable}: not a program that can be run")
        return os.path.abspath(executable)
    named = os.environ.get("FRAGTRAJ_EXECUTABLE")
    if named:
        if not _runnable(named):
            raise ProgramNotFound(f"FRAGTRAJ_EXECUTABLE={named}: not a program that can be run")
        return os.path.abspath(named)
    path = own_program() or shutil.which("fragtraj")
    if not path:
        raise ProgramNotFound("no fragtraj program: this fragtraj package carries none (build "
                              "it with `make python`, or install the wheel), "
                              "FRAGTRAJ_EXECUTABLE is not set and none is on PATH")
    return os.path.abspath(path)


def main():
    """The console entry point ``fragtraj``: the package's own program, with
    the same arguments, standard streams and exit status."""
    program = own_program(besides=sys.argv[0])
    if program is None:
        print("fragtraj: this fragtraj package carries no program (install the wheel, "
              "or build it with `make python`)", file=sys.stderr)
        return 2
    os.execv(program, [program, *sys.argv[1:]])

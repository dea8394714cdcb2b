"""The fragtraj program the algorithms run, and how they run it: an
argument list (never a shell line), its progress and its end in QGIS's
feedback, stopped when the user cancels."""

import os
import shutil
import signal
import subprocess

from qgis.core import QgsProcessingException

_HERE = os.path.dirname(os.path.abspath(__file__))

# Where an install puts the program, seen from this folder: cmake --install
# (PREFIX/share/qgis/python/plugins/fragtraj_qgis) and a QGIS profile's
# plugins under a prefix (PREFIX/share/QGIS/QGIS3/profiles/default/python/
# plugins/fragtraj_qgis, where the wheel and a --prefix ~/.local install put
# it): both beside PREFIX/bin/fragtraj.
_BESIDE_INSTALL = (
    os.path.join(_HERE, *[".."] * 5, "bin", "fragtraj"),
    os.path.join(_HERE, *[".."] * 8, "bin", "fragtraj"),
)

# How long a stopped program has to end before it is killed, s.
_GRACE = 0.5
# How often a running program is looked at for the user's cancel, s.
_POLL = 0.05


def _runnable(path):
    return bool(path) and os.path.isfile(path) and os.access(path, os.X_OK)


def find_program(configured=""):
    """The fragtraj program: CONFIGURED (the provider's setting) when given,
    else $FRAGTRAJ_EXECUTABLE, else the one installed beside this plugin,
    else fragtraj on PATH."""
    for named, what in ((configured, "the provider's fragtraj program setting"),
                        (os.environ.get("FRAGTRAJ_EXECUTABLE"), "FRAGTRAJ_EXECUTABLE")):
        if named:
            if not _runnable(named):
                raise QgsProcessingException(f"{what} {named}: not a program that can be run")
            return os.path.abspath(named)
    for path in _BESIDE_INSTALL:
        if _runnable(path):
            return os.path.normpath(path)
    found = shutil.which("fragtraj")
    if not found:
        raise QgsProcessingException(
            "no fragtraj program: none is installed beside this plugin or on PATH; "
            "name it in Processing's options (Providers, fragtraj) or in FRAGTRAJ_EXECUTABLE")
    return os.path.abspath(found)


class Cancelled(QgsProcessingException):
    """The user stopped the run."""


def run(args, feedback, cwd=None):
    """Runs ARGS (a list: the program first) and returns what it wrote on
    standard error. A refusal is a QgsProcessingException with the
    program's last line; a cancel stops the program at once (terminated,
    then killed if it lingers) and raises Cancelled."""
    feedback.pushCommandInfo(" ".join(_shown(a) for a in args))
    try:
        process = subprocess.Popen(args, cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   errors="replace")
    except OSError as error:  # gone, or not to be run, since it was found
        raise QgsProcessingException(f"{args[0]}: {error.strerror}") from None
    try:
        said = _wait(process, feedback)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    if feedback.isCanceled():
        raise Cancelled("cancelled: the fragtraj program was stopped")
    if process.returncode != 0:
        lines = said.strip().splitlines()
        raise QgsProcessingException(lines[-1] if lines else
                                     f"{os.path.basename(args[0])} {args[1]} ended with status "
                                     f"{_status(process.returncode)}")
    return said


def _wait(process, feedback):
    """Standard error once PROCESS has ended, read all along so that it never
    blocks on a full pipe; after a cancel, terminated, then killed."""
    stopped_at = None
    while True:
        try:
            return process.communicate(timeout=_POLL)[1]
        except subprocess.TimeoutExpired:
            pass
        if feedback.isCanceled():
            if stopped_at is None:
                process.terminate()
                stopped_at = 0.0
            else:
                stopped_at += _POLL
                if stopped_at >= _GRACE:
                    process.kill()


def _status(code):
    if code < 0:
        try:
            return f"{-code} ({signal.Signals(-code).name})"
        except ValueError:
            return str(code)
    return str(code)


def _shown(argument):
    """An argument as the log shows it: quoted when it holds a blank, its
    control characters as escapes."""
    text = "".join(c if c.isprintable() else f"\\x{ord(c):02x}" for c in argument)
    return f"'{text}'" if not text or any(c.isspace() for c in text) else text

"""Output files, as the executable writes its own. A regular file, or a name
not yet taken, is written to a new temporary file beside it
(``tempfile.mkstemp``: a new file, no link followed), put on disk and renamed
over it, so a killed or failed write leaves the previous file or none.
Anything else -- a device, a FIFO, a socket, a link to one or to a process's
descriptor (``/dev/stdout``, ``/proc/self/fd/1``) -- is written in place,
through the link, and never renamed over or replaced; ``-`` is standard
output. A set of files for one folder (the field's ``summary.json`` and
``rings.csv``) is renamed under the folder's lock, the executable's too, so a
folder never holds halves of two runs; the names there are the program's own,
so a link planted at one is replaced, never followed."""

import contextlib
import fcntl
import io
import os
import re
import signal
import stat
import tempfile
import threading

__all__ = ["OutputClosed", "output_file", "remove_temporaries_on_signals", "write_together"]

STANDARD_OUTPUT = "-"

# Names that stand for a descriptor of this process (or another's).
_DESCRIPTOR_NAME = re.compile(r"/(?:proc/(self|thread-self|\d+)(?:/task/\d+)?/fd|dev/fd)/(\d+)")
_STANDARD_NAMES = {"/dev/stdin": 0, "/dev/stdout": 1, "/dev/stderr": 2}
_MOST_LINKS = 40  # as the kernel follows

_ENDING_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
_live_temporaries = set()  # what a signal's handler removes


class OutputClosed(Exception):
    """The reader of a pipe went away: it has all it wanted."""


def _named(error, path):
    """ERROR as an OSError that names PATH (a failed write names no file)."""
    return OSError(error.errno, error.strerror, os.fspath(path))


# --- which kind of target -----------------------------------------------------

def _names_along_links(path):
    """PATH and each name its links lead to, absolute with their folders'
    links resolved, up to the kernel's limit."""
    def absolute(name):
        return os.path.join(os.path.realpath(os.path.dirname(name) or "."), os.path.basename(name))
    names = [absolute(os.path.abspath(path))]
    for _ in range(_MOST_LINKS):
        try:
            target = os.readlink(names[-1])
        except OSError:
            break
        names.append(absolute(os.path.join(os.path.dirname(names[-1]), target)))
    return names


def _descriptor_named(path):
    """(descriptor, own) when PATH, or a link on its way, names a process's
    descriptor: OWN when it is one of this process's, else the name to open."""
    for name in _names_along_links(path):
        if name in _STANDARD_NAMES:
            return _STANDARD_NAMES[name], True
        found = _DESCRIPTOR_NAME.fullmatch(name)
        if found:
            process, number = found.groups()
            own = process in (None, "self", "thread-self") or int(process) == os.getpid()
            return (int(number), True) if own else (name, False)
    return None


def _in_place_descriptor(path):
    """A descriptor to write PATH's bytes to when PATH is not a file to
    replace (standard output, a device, a FIFO, a socket, a descriptor's
    name); None for a regular file or a new name."""
    if os.fspath(path) == STANDARD_OUTPUT:
        return os.dup(1)
    named = _descriptor_named(path)
    if named is not None:
        descriptor, own = named
        return os.dup(descriptor) if own else _open_in_place(descriptor)
    try:
        status = os.stat(path)
    except FileNotFoundError:
        return None
    if stat.S_ISREG(status.st_mode):
        return None
    if stat.S_ISDIR(status.st_mode):
        raise IsADirectoryError(21, os.strerror(21), os.fspath(path))
    return _open_in_place(path)


def _open_in_place(path):
    descriptor = os.open(path, os.O_WRONLY | os.O_NOCTTY | os.O_CLOEXEC)
    if stat.S_ISREG(os.fstat(descriptor).st_mode):
        os.ftruncate(descriptor, 0)  # another process's descriptor of a file: written anew
    return descriptor


# --- writing ---------------------------------------------------------------------

def _write_all(descriptor, data):
    view = memoryview(data)
    while view:
        try:
            view = view[os.write(descriptor, view):]
        except BrokenPipeError:
            raise OutputClosed() from None


def _buffer(mode, open_arguments):
    """An in-memory file for MODE: the whole output is made before a byte
    goes to a stream, so a failed drawing sends nothing."""
    if "b" in mode:
        return io.BytesIO()
    return io.TextIOWrapper(io.BytesIO(), **{"encoding": "utf-8", **open_arguments},
                            write_through=True)


def _bytes_of(buffer):
    if isinstance(buffer, io.TextIOWrapper):
        buffer.flush()
        return buffer.buffer.getvalue()
    return buffer.getvalue()


@contextlib.contextmanager
def _written_in_place(descriptor, mode, open_arguments):
    try:
        buffer = _buffer(mode, open_arguments)
        yield buffer
        if descriptor == 1 or os.path.sameopenfile(descriptor, 1):
            import sys
            with contextlib.suppress(Exception):
                sys.stdout.flush()  # what was printed before comes first
        _write_all(descriptor, _bytes_of(buffer))
    finally:
        os.close(descriptor)


@contextlib.contextmanager
def output_file(path, mode="w", **open_arguments):
    """A file to write (MODE "w" or "wb", OPEN_ARGUMENTS as ``open``'s)
    whose contents become PATH's when the block ends without an error: a
    regular file or a new name is replaced whole, otherwise left as it was;
    standard output ("-"), a device, a FIFO or a descriptor's name gets the
    bytes in place. Errors are OSErrors naming PATH; a pipe whose reader has
    gone is OutputClosed."""
    try:
        descriptor = _in_place_descriptor(path)
    except OSError as error:
        raise _named(error, path) from error
    try:
        if descriptor is not None:
            with _written_in_place(descriptor, mode, open_arguments) as file:
                yield file
            return
        with _removed_on_signals(), _temporary_beside(path) as (fd, temporary):
            with os.fdopen(fd, mode, **open_arguments) as file:
                yield file
                file.flush()
                os.fsync(file.fileno())
            os.replace(temporary, path)
    except OSError as error:
        raise _named(error, path) from error


# --- temporary files and signals ------------------------------------------------

def _new_file_mode():
    umask = os.umask(0)
    os.umask(umask)
    return 0o666 & ~umask


@contextlib.contextmanager
def _signals_held():
    """No ending signal handled inside: a temporary file is made and
    remembered, or renamed and forgotten, as one step."""
    if threading.current_thread() is not threading.main_thread():
        yield
        return
    held = signal.pthread_sigmask(signal.SIG_BLOCK, _ENDING_SIGNALS)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, held)


@contextlib.contextmanager
def _temporary_beside(path):
    """A new file beside PATH (its descriptor and name), removed afterwards
    unless it was renamed, and by an ending signal meanwhile."""
    folder = os.path.dirname(os.path.abspath(path))
    with _signals_held():
        fd, temporary = tempfile.mkstemp(dir=folder, prefix=os.path.basename(path) + ".partial-")
        _live_temporaries.add(temporary)
    try:
        os.fchmod(fd, _new_file_mode())
        yield fd, temporary
    finally:
        with _signals_held():
            _live_temporaries.discard(temporary)
            _remove(temporary)  # gone already once renamed


def _remove_and_end(number, frame):
    for temporary in list(_live_temporaries):
        _remove(temporary)
    signal.signal(number, signal.SIG_DFL)
    signal.raise_signal(number)


def remove_temporaries_on_signals():
    """From now on SIGINT, SIGTERM and SIGHUP first remove the temporary
    files being written, then end the program as they would have: what a
    command does first."""
    for number in _ENDING_SIGNALS:
        signal.signal(number, _remove_and_end)


@contextlib.contextmanager
def _removed_on_signals():
    """While a library call writes: a SIGTERM or SIGHUP that would end the
    program removes the temporary files first (SIGINT is an exception, which
    removes them on its way out)."""
    if threading.current_thread() is not threading.main_thread():
        yield
        return
    taken = [n for n in (signal.SIGTERM, signal.SIGHUP) if signal.getsignal(n) == signal.SIG_DFL]
    for number in taken:
        signal.signal(number, _remove_and_end)
    try:
        yield
    finally:
        for number in taken:
            signal.signal(number, signal.SIG_DFL)


# --- a folder's set of files -----------------------------------------------------

@contextlib.contextmanager
def _locked(folder):
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        try:
            fcntl.flock(fd, fcntl.LOCK_EX)
        except OSError:
            pass  # a file system without locks: renamed unlocked
        yield
    finally:
        os.close(fd)


def write_together(folder, texts, stale=()):
    """TEXTS, pairs of a file name and its text, into FOLDER as one set: each
    written whole, then all renamed under the folder's lock, and the files
    named in STALE (of other sets, not of this one) removed under it too."""
    with contextlib.ExitStack() as stack:
        stack.enter_context(_removed_on_signals())
        written = []
        for name, text in texts:
            path = os.path.join(folder, name)
            try:
                fd, temporary = stack.enter_context(_temporary_beside(path))
                with os.fdopen(fd, "w", encoding="utf-8", newline="") as file:
                    file.write(text)
                    file.flush()
                    os.fsync(file.fileno())
            except OSError as error:
                raise _named(error, path) from error
            written.append((temporary, path))
        with _locked(folder):
            for temporary, path in written:
                os.replace(temporary, path)
            for name in stale:
                _remove(os.path.join(folder, name))


def _remove(path):
    with contextlib.suppress(FileNotFoundError):
        os.unlink(path)

"""Output files written whole, as the executable writes its own: each goes to
a new temporary file in the target's folder (``tempfile.mkstemp``: a new file,
no link followed), is put on disk and renamed over the target, so a killed or
failed write leaves the previous file or none. A set of files for one folder
(the field's ``summary.json`` and ``rings.csv``) is renamed under the folder's
lock, the executable's too, so a folder never holds halves of two runs."""

import contextlib
import fcntl
import os
import tempfile


def _new_file_mode():
    umask = os.umask(0)
    os.umask(umask)
    return 0o666 & ~umask


def _named(error, path):
    """ERROR as an OSError that names PATH (a failed write names no file)."""
    return OSError(error.errno, error.strerror, os.fspath(path))


def _temporary_beside(path):
    """A new file beside PATH: its descriptor and name."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(dir=folder, prefix=os.path.basename(path) + ".partial-")
    os.fchmod(fd, _new_file_mode())
    return fd, temporary


@contextlib.contextmanager
def replaced(path, mode="w", **open_arguments):
    """A file to write whose contents replace PATH when the block ends
    without an error; otherwise PATH is left as it was. Errors are OSErrors
    naming PATH."""
    try:
        fd, temporary = _temporary_beside(path)
    except OSError as error:
        raise _named(error, path) from error
    try:
        with os.fdopen(fd, mode, **open_arguments) as file:
            yield file
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, path)
    except OSError as error:
        _remove(temporary)
        raise _named(error, path) from error
    except BaseException:
        _remove(temporary)
        raise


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
    temporaries = []
    try:
        for name, text in texts:
            path = os.path.join(folder, name)
            try:
                fd, temporary = _temporary_beside(path)
                temporaries.append(temporary)
                with os.fdopen(fd, "w", encoding="utf-8", newline="") as file:
                    file.write(text)
                    file.flush()
                    os.fsync(file.fileno())
            except OSError as error:
                raise _named(error, path) from error
        with _locked(folder):
            for (name, _), temporary in zip(texts, temporaries):
                os.replace(temporary, os.path.join(folder, name))
            for name in stale:
                _remove(os.path.join(folder, name))
        temporaries.clear()
    finally:
        for temporary in temporaries:
            _remove(temporary)


def _remove(path):
    with contextlib.suppress(FileNotFoundError):
        os.unlink(path)

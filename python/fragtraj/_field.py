"""The fragment field on a Dask cluster: the shards are mapped over a
``distributed`` client, each flown by the ``fragtraj`` executable on a worker,
and their small partial results are merged here into the outputs of one
unsplit run, byte for byte. The cluster is an argument, never a global."""

import contextlib
import json
import os
import shutil
import subprocess
import tempfile

from ._output_files import write_together

__all__ = ["FieldError", "FieldResult", "field", "find_executable"]


class FieldError(RuntimeError):
    """A description, a shard or a merge the executable refused; the message
    is its one line (the key path of a bad description, the shard that is
    missing or foreign)."""


class FieldResult:
    """What ``fragtraj field`` writes, as texts and parsed.

    Attributes
    ----------
    summary_json : str
        ``summary.json`` exactly as the command writes it.
    rings_csv : str
        ``rings.csv`` exactly as the command writes it.
    summary : dict
        ``summary_json`` parsed: ``hfd`` (m), ``distance_percentiles`` (m),
        ``counts``, ``seed``, ``description_hash``, ...
    """

    def __init__(self, summary_json, rings_csv):
        self.summary_json = summary_json
        self.rings_csv = rings_csv
        self.summary = json.loads(summary_json)

    def rings(self):
        """``rings.csv`` as a pandas DataFrame (pandas is needed only here)."""
        import io

        import pandas

        return pandas.read_csv(io.StringIO(self.rings_csv))

    def write(self, folder):
        """Writes ``summary.json`` and ``rings.csv`` into FOLDER (created when
        missing) as one pair, as ``fragtraj field`` does: each written whole,
        then both renamed into place, so FOLDER holds the previous pair or this
        one. Raises OSError naming the file that could not be written."""
        os.makedirs(folder, exist_ok=True)
        write_together(folder, (("rings.csv", self.rings_csv), ("summary.json", self.summary_json)))

    def __repr__(self):
        hfd = self.summary["hfd"]
        return (f"FieldResult(hfd={hfd['distance']} m [{hfd['low']}, {hfd['high']}], "
                f"flown={self.summary['counts']['flown']})")


def find_executable(executable=None):
    """The ``fragtraj`` executable: EXECUTABLE, else ``$FRAGTRAJ_EXECUTABLE``,
    else ``fragtraj`` on ``PATH``. Workers run it by the same path."""
    path = executable or os.environ.get("FRAGTRAJ_EXECUTABLE") or shutil.which("fragtraj")
    if not path or not os.access(path, os.X_OK):
        raise FieldError("no fragtraj executable: give executable=, set FRAGTRAJ_EXECUTABLE "
                         "or put fragtraj on PATH")
    return os.path.abspath(path)


def _description_text(description):
    """DESCRIPTION as JSON text: a dict, a JSON text, or a path to a file."""
    if isinstance(description, dict):
        return json.dumps(description)
    if isinstance(description, (str, os.PathLike)) and os.path.exists(description):
        with open(description, encoding="utf-8") as f:
            return f.read()
    if isinstance(description, str) and description.lstrip().startswith("{"):
        return description
    raise FieldError(f"{description}: no such description file")


def _run(args, folder):
    result = subprocess.run(args, cwd=folder, capture_output=True, text=True)
    if result.returncode != 0:
        line = result.stderr.strip().splitlines()
        raise FieldError(line[-1] if line else f"{args[1]} ended with status {result.returncode}")


@contextlib.contextmanager
def _flown(executable, description, options, prefix):
    """A fresh folder in which ``fragtraj field`` has flown the description
    text DESCRIPTION with OPTIONS and written its outputs; gone afterwards."""
    with tempfile.TemporaryDirectory(prefix=prefix) as folder:
        path = os.path.join(folder, "field.json")
        with open(path, "w", encoding="utf-8") as f:
            f.write(description)
        _run([executable, "field", path, "--quiet", *options, "--out", folder], folder)
        yield folder


def fly_shard(executable, description, shard, shards, threads=1):
    """Flies shard SHARD of SHARDS of the description text DESCRIPTION with
    the executable and returns the text of its ``part-SHARD-of-SHARDS.json``.
    Runs anywhere the executable does: it needs no shared disk."""
    options = ["--threads", str(threads), "--shard", f"{shard}/{shards}"]
    with _flown(executable, description, options, "fragtraj-shard-") as folder:
        with open(os.path.join(folder, f"part-{shard}-of-{shards}.json"), encoding="utf-8") as f:
            return f.read()


def merge_partials(executable, partials):
    """The FieldResult of the partial texts PARTIALS, merged by ``fragtraj field-merge``."""
    with tempfile.TemporaryDirectory(prefix="fragtraj-merge-") as folder:
        names = []
        for i, text in enumerate(partials):
            name = os.path.join(folder, f"given-{i + 1}.json")
            with open(name, "w", encoding="utf-8") as f:
                f.write(text)
            names.append(name)
        _run([executable, "field-merge", *names, "--out", folder], folder)
        return _read_outputs(folder)


def _read_outputs(folder):
    texts = []
    for name in ("summary.json", "rings.csv"):
        with open(os.path.join(folder, name), encoding="utf-8", newline="") as f:
            texts.append(f.read())
    return FieldResult(*texts)


def field(description, client=None, shards=None, *, threads_per_shard=1, executable=None):
    """Fly a fragment field; with a Dask client, over its workers.

    Parameters
    ----------
    description : dict, str or path
        The field description: a dict, its JSON text, or a file (keys as in
        the README's "Fragment field").
    client : distributed.Client, optional
        Where the shards run. None: on this machine, one shard after another
        (or one unsplit run when SHARDS is None too).
    shards : int, optional
        How many contiguous shards to split the fragments into. Default with a
        client: four per worker thread, so that slow shards even out.
    threads_per_shard : int
        ``--threads`` of each shard's run (default 1: one per Dask thread).
    executable : str, optional
        The ``fragtraj`` executable, by the same path on every worker.

    Returns
    -------
    FieldResult
        ``summary.json`` and ``rings.csv``, byte-identical to one unsplit
        ``fragtraj field`` run of the same description.

    Raises
    ------
    FieldError
        For a bad description (its key path), an unreadable file, or a merge
        that was refused.
    """
    program = find_executable(executable)
    text = _description_text(description)
    if client is None and shards is None:
        with _flown(program, text, [], "fragtraj-field-") as folder:
            return _read_outputs(folder)
    if shards is None:
        shards = 4 * max(1, sum(client.nthreads().values()))
    if not isinstance(shards, int) or isinstance(shards, bool) or shards < 1:
        raise FieldError(f"shards must be a whole number of at least 1, not {shards!r}")
    numbers = list(range(1, shards + 1))
    if client is None:
        partials = [fly_shard(program, text, s, shards, threads_per_shard) for s in numbers]
    else:
        futures = client.map(fly_shard, [program] * shards, [text] * shards, numbers,
                             [shards] * shards, [threads_per_shard] * shards,
                             key=[f"fragtraj-field-{s}-of-{shards}" for s in numbers], pure=False)
        partials = client.gather(futures)
    return merge_partials(program, partials)

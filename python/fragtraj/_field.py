"""The fragment field on a Dask cluster: the shards are mapped over a
``distributed`` client, each flown by the ``fragtraj`` executable on a worker,
and their small partial results are merged here into the outputs of one
unsplit run, byte for byte. The cluster is an argument, never a global."""

import contextlib
import csv
import json
import os
import re
import subprocess
import sys
import tempfile

from . import _warned
from . import units as _units
from ._build_info import fragtraj_version
from ._input_files import MAX_DESCRIPTION_BYTES, InputFileError, read_json_text
from ._output_files import write_together
from ._program import ProgramNotFound, find_program
from ._message_text import quoted

__all__ = ["FieldError", "FieldResult", "check_workers", "field", "find_executable"]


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
        ``counts``, ``seed``, ``description_hash``, ... (with a ``hazards``
        list in the description, ``hazards`` holds each criterion's ``hfd``).
    summary_text : str or None
        The lines the program ends its run with on standard error: the HFD
        with its interval and the cell that sets it, the fragments placed and
        hazardous, the farthest, the warnings. None when the program showed
        them on the terminal itself (an unsplit run with ``progress``).
    rings_geojson : str or None
        ``rings.geojson``, the map, when the description has a ``site``.
    flight : {"accurate", "calculator"}
        The flight every fragment was flown by (``summary["flight"]``).
    """

    def __init__(self, summary_json, rings_csv, summary_text=None, rings_geojson=None):
        self.summary_json = summary_json
        self.rings_csv = rings_csv
        self.summary_text = summary_text
        self.rings_geojson = rings_geojson
        self.summary = json.loads(summary_json)
        self.flight = self.summary["flight"]

    def rings(self):
        """``rings.csv`` as a pandas DataFrame (pandas is needed only here)."""
        import io

        import pandas

        return pandas.read_csv(io.StringIO(self.rings_csv))

    def write(self, folder):
        """Writes ``summary.json`` and ``rings.csv`` (and ``rings.geojson``
        with a site) into FOLDER (created when missing) as one set, as
        ``fragtraj field`` does: each written whole, then all renamed into
        place, so FOLDER holds the previous set or this one, and no map of
        another run. Raises OSError naming the file that could not be written."""
        os.makedirs(folder, exist_ok=True)
        texts = [("rings.csv", self.rings_csv), ("summary.json", self.summary_json)]
        if self.rings_geojson is None:
            write_together(folder, texts, stale=(_MAP,))
        else:
            write_together(folder, texts + [(_MAP, self.rings_geojson)])

    def __repr__(self):
        # With a list of criteria, each has its own HFD under its name.
        criteria = self.summary.get("hazards") or [self.summary]
        hfds = ", ".join(
            (f"{c['name']}: " if "name" in c else "")
            + f"{c['hfd']['distance']} m [{c['hfd']['low']}, {c['hfd']['high']}]" for c in criteria)
        return (f"FieldResult(hfd={hfds}, flown={self.summary['counts']['flown']}, "
                f"flight={self.flight})")


def find_executable(executable=None):
    """The ``fragtraj`` program: EXECUTABLE, else ``$FRAGTRAJ_EXECUTABLE``,
    else the package's own, else ``fragtraj`` on ``PATH``."""
    try:
        return find_program(executable)
    except ProgramNotFound as error:
        raise FieldError(str(error)) from None


FLIGHTS = ("accurate", "calculator")


def _flight_checked(flight):
    if flight is not None and (not isinstance(flight, str) or flight not in FLIGHTS):
        raise ValueError(f"flight must be 'accurate' or 'calculator', not {quoted(flight)}")
    return flight


def _with_flight(text, flight):
    """The description text TEXT flown by FLIGHT (None: as it says). A text
    that is no JSON object is left as it is, for the program to refuse."""
    if flight is None:
        return text
    try:
        given = json.loads(text)
    except ValueError:
        return text
    if not isinstance(given, dict):
        return text
    given["flight"] = flight
    return json.dumps(given)


def _description_text(description):
    """DESCRIPTION as JSON text: a dict, a JSON text, or a path to a file. A
    file of places or of measured fragments it names ("exposures":
    "places.geojson", "fragments": "arena.csv", relative to the description's
    file, or to the current folder for a dict or a text) is put in its place,
    as the program does, so that every worker has them."""
    folder = "."
    if isinstance(description, dict):
        text = json.dumps(description)
    elif isinstance(description, (str, os.PathLike)) and os.path.exists(description):
        try:
            text = read_json_text(description, MAX_DESCRIPTION_BYTES, "a field description")
        except InputFileError as error:
            raise FieldError(str(error)) from None
        folder = os.path.dirname(os.fspath(description)) or "."
    elif isinstance(description, str) and description.lstrip().startswith("{"):
        text = description
    else:
        raise FieldError(f"{description}: no such description file")
    return _with_files(text, folder)


def _with_files(text, folder):
    try:
        given = json.loads(text)
    except ValueError:
        return text  # for the program to refuse
    if not isinstance(given, dict):
        return text
    named = False
    for key, read in (("exposures", _places_of), ("fragments", _fragments_of)):
        name = given.get(key)
        if isinstance(name, str):
            given[key] = read(_file_beside(key, name, folder), name)
            named = True
    return json.dumps(given) if named else text


def _file_beside(key, name, folder):
    relative = os.path.normpath(name) if name else ""
    if not name or os.path.isabs(name) or relative == ".." or relative.startswith(".." + os.sep):
        raise FieldError(f"{key}: {quoted(name)} must name a file in the description's folder or below it")
    return os.path.join(folder, relative)


def _places_of(path, name):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except OSError as error:
        raise FieldError(f"cannot read {path}: {error.strerror}") from None
    except ValueError as error:
        raise FieldError(f"exposures: {name}: not JSON ({error})") from None


_MEASURED_COLUMNS = ("mass", "speed", "elevation", "azimuth", "form_coefficient", "weight")
_NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")


def _fragments_of(path, name):
    """The rows of a CSV file of measured fragments as the program reads
    them: a header naming the columns, a fragment a row, an empty cell of an
    optional column no value. The program checks the values."""
    try:
        with open(path, encoding="utf-8-sig", newline="") as f:
            reader = csv.reader(f)
            lines = [(reader.line_num, row) for row in reader if any(cell.strip(" \t") for cell in row)]
    except OSError as error:
        raise FieldError(f"cannot read {path}: {error.strerror}") from None
    except (csv.Error, UnicodeDecodeError) as error:
        raise FieldError(f"fragments: {name}: not CSV ({error})") from None
    if not lines:
        raise FieldError(f"fragments: {name}: no header row (mass,speed,elevation,...)")
    (header_line, header), rows = lines[0], lines[1:]
    columns = [(c, header.index(c)) for c in _MEASURED_COLUMNS if c in header]
    for needed in ("mass", "speed", "elevation"):
        if needed not in header:
            raise FieldError(f"fragments: {name} line {header_line}: no column {needed} "
                             "(the header names mass, speed and elevation)")
    fragments = []
    for number, row in rows:
        if len(row) != len(header):
            raise FieldError(f"fragments: {name} line {number}: {len(row)} cells, where the header has {len(header)}")
        fragment = {}
        for column, at in columns:
            cell = row[at].strip(" \t")
            if not cell:
                continue
            if not _NUMBER.fullmatch(cell):
                raise FieldError(f"fragments: {name} line {number}: {column}: {quoted(cell)} is not a number")
            fragment[column] = float(cell)
        fragments.append(fragment)
    return fragments


def _run(args, folder, shown=False):
    """Runs ARGS in FOLDER and returns what it wrote on standard error (its
    summary); a refusal is a FieldError with the program's last line. SHOWN:
    standard error is left to the program when it is a terminal, for its
    progress line (and its summary or message, shown there): None then."""
    passed = shown and sys.stderr.isatty()
    result = subprocess.run(args, cwd=folder, stdout=subprocess.PIPE, text=True,
                            stderr=None if passed else subprocess.PIPE)
    if result.returncode != 0:
        lines = (result.stderr or "").strip().splitlines()
        raise FieldError(lines[-1] if lines else f"{args[1]} ended with status {result.returncode}")
    return result.stderr


@contextlib.contextmanager
def _flown(executable, description, options, prefix, shown=False, told=False):
    """A fresh folder in which ``fragtraj field`` has flown the description
    text DESCRIPTION with OPTIONS and written its outputs, and what the run
    said (TOLD: its summary); gone afterwards. SHOWN: with its progress line
    on a terminal."""
    with tempfile.TemporaryDirectory(prefix=prefix) as folder:
        path = os.path.join(folder, "field.json")
        with open(path, "w", encoding="utf-8") as f:
            f.write(description)
        quiet = [] if shown or told else ["--quiet"]
        said = _run([executable, "field", path, *quiet, *options, "--out", folder], folder, shown)
        yield folder, said


def fly_shard(executable, description, shard, shards, threads=1):
    """Flies shard SHARD of SHARDS of the description text DESCRIPTION with
    the executable (None: the one this machine's package finds) and returns
    the text of its ``part-SHARD-of-SHARDS.json``. Runs anywhere the package
    is installed: it needs no shared disk."""
    executable = find_executable(executable)
    options = ["--threads", str(threads), "--shard", f"{shard}/{shards}"]
    with _flown(executable, description, options, "fragtraj-shard-") as (folder, _):
        with open(os.path.join(folder, f"part-{shard}-of-{shards}.json"), encoding="utf-8") as f:
            return f.read()


def merge_partials(executable, partials, options=()):
    """The FieldResult of the partial texts PARTIALS, merged by ``fragtraj field-merge``."""
    with tempfile.TemporaryDirectory(prefix="fragtraj-merge-") as folder:
        names = []
        for i, text in enumerate(partials):
            name = os.path.join(folder, f"given-{i + 1}.json")
            with open(name, "w", encoding="utf-8") as f:
                f.write(text)
            names.append(name)
        said = _run([executable, "field-merge", *names, *options, "--out", folder], folder)
        return _read_outputs(folder, said)


_MAP = "rings.geojson"


def _read_outputs(folder, summary_text):
    def text(name):
        path = os.path.join(folder, name)
        if name == _MAP and not os.path.exists(path):
            return None  # no site: no map
        with open(path, encoding="utf-8", newline="") as f:
            return f.read()
    return FieldResult(text("summary.json"), text("rings.csv"), summary_text, text(_MAP))


def _worker_probe(executable):
    """A function for ``client.run`` that tells what a worker has: the
    package's version and the program it would run, or why not. It is made
    here, inside a function, because Dask sends such a function by value: a
    worker without the package can still run it and say so."""
    def probe():
        try:
            import fragtraj
            from fragtraj._program import find_program
            return {"version": fragtraj.__version__, "program": find_program(executable)}
        except Exception as error:  # noqa: BLE001 (every reason is the answer)
            return {"error": f"{type(error).__name__}: {error}"}
    return probe


def check_workers(client, executable=None):
    """Raises FieldError, in one line, unless every worker of CLIENT has this
    version of the package and a program to run (EXECUTABLE, by that path,
    when given)."""
    facts = client.run(_worker_probe(executable))
    if not facts:
        raise FieldError("the Dask cluster has no workers")
    problems = {}
    for worker, fact in sorted(facts.items()):
        if "error" in fact and fact["error"].startswith(("ModuleNotFoundError", "ImportError")):
            problem = (f"no usable fragtraj package ({fact['error']}): install the same "
                       f"fragtraj {fragtraj_version} wheel in the workers' environment")
        elif "error" in fact:
            problem = fact["error"]
        elif fact["version"] != fragtraj_version:
            problem = (f"fragtraj {fact['version']}, not {fragtraj_version} as here: install "
                       "the same wheel on every worker")
        else:
            continue
        problems.setdefault(problem, []).append(worker)
    if problems:
        problem, workers = next(iter(problems.items()))
        which = (f"worker {workers[0]}" if len(workers) == 1
                 else f"{len(workers)} of {len(facts)} workers ({', '.join(workers)})")
        raise FieldError(f"{which}: {problem}")


def _fragments(text):
    """The number of fragments the description flies, when it says."""
    try:
        flown = json.loads(text).get("fragments_flown")
    except (ValueError, AttributeError):
        return None
    return flown if isinstance(flown, int) and not isinstance(flown, bool) else None


def _shard_size(partial):
    facts = json.loads(partial)
    return facts["last"] - facts["first"]


def _progress_bar(text, shown):
    """A tqdm bar over the fragments of the description text, or None."""
    if not shown:
        return None
    from tqdm.auto import tqdm

    return tqdm(total=_fragments(text), unit="fragment", desc="fragtraj field",
                dynamic_ncols=True)


def _gathered(client, futures, bar):
    """The futures' results in their order, the bar moved as each comes in."""
    if bar is None:
        return client.gather(futures)
    from distributed import as_completed

    done = {}
    for future, partial in as_completed(futures, with_results=True):
        done[future.key] = partial
        bar.update(_shard_size(partial))
    return [done[future.key] for future in futures]


def field(description, client=None, shards=None, *, flight=None, threads_per_shard=1,
          executable=None, progress=False, units="si"):
    """Fly a fragment field; with a Dask client, over its workers.

    Parameters
    ----------
    description : dict, str or path
        The field description: a dict, its JSON text, or a file (keys as in
        the guide's "Fragment field", ``zones`` and ``fragments`` among them).
        A file it names for ``exposures`` (GeoJSON) or ``fragments`` (CSV) is
        read relative to the description's file, or to the current folder
        for a dict or a text, and sent to the shards in its place.
    client : distributed.Client, optional
        Where the shards run. None: on this machine, one shard after another
        (or one unsplit run when SHARDS is None too). Every worker needs this
        package installed (the same wheel), nothing else; they are checked
        first.
    shards : int, optional
        How many contiguous shards to split the fragments into. Default with a
        client: four per worker thread, so that slow shards even out.
    flight : {"accurate", "calculator"}, optional
        How every fragment is flown, in place of the description's
        ``"flight"`` (which is ``"accurate"`` when it says nothing): the
        accurate flight lands each fragment where its path meets the ground;
        ``"calculator"`` flies each by the calculator's run, as fields were
        flown before the accurate flight.
    threads_per_shard : int
        ``--threads`` of each shard's run (default 1: one per Dask thread).
    executable : str, optional
        The ``fragtraj`` program, by the same path on every worker. Default:
        ``$FRAGTRAJ_EXECUTABLE``, else the one the package carries, else
        ``fragtraj`` on ``PATH`` (on each worker, its own).
    progress : bool
        Show the fragments flown, the rate and the time left: a tqdm bar
        moved as each shard comes in; for one unsplit run, the program's own
        progress line when standard error is a terminal.
    units : {"si", "us"}
        The units of ``summary_text``: "us" for ft, ft·lbf and ft², as the
        command's ``--units us``; the files stay SI whatever ``units``.

    Returns
    -------
    FieldResult
        ``summary.json`` and ``rings.csv`` (and ``rings.geojson`` with a
        site), byte-identical to one unsplit ``fragtraj field`` run of the
        same description.

    Warns
    -----
    RuntimeWarning
        Each warning of ``summary.json`` (too few hazardous fragments behind
        the HFD, rings too narrow, ...), as the command's summary ends with them.

    Raises
    ------
    FieldError
        For a bad description (its key path), an unreadable file, a merge
        that was refused, no program, or a worker without the package (one
        line naming the worker).
    ValueError
        ``flight`` is neither choice.
    """
    _flight_checked(flight)
    try:
        told = ["--units", _units.checked(units)]
    except ValueError as error:
        raise FieldError(str(error)) from None
    result = _field(description, client, shards, flight, threads_per_shard, executable, progress,
                    told)
    _warned.warn(result.summary.get("warnings", []))
    return result


def _field(description, client, shards, flight, threads_per_shard, executable, progress, told):
    program = find_executable(executable)
    text = _with_flight(_description_text(description), flight)
    if client is None and shards is None:
        with _flown(program, text, told, "fragtraj-field-", shown=progress, told=True) as (folder, said):
            return _read_outputs(folder, said)
    if client is not None:
        check_workers(client, executable)
    if shards is None:
        shards = 4 * max(1, sum(client.nthreads().values()))
    if not isinstance(shards, int) or isinstance(shards, bool) or shards < 1:
        raise FieldError(f"shards must be a whole number of at least 1, not {shards!r}")
    numbers = list(range(1, shards + 1))
    bar = _progress_bar(text, progress)
    try:
        if client is None:
            partials = []
            for s in numbers:
                partials.append(fly_shard(program, text, s, shards, threads_per_shard))
                if bar is not None:
                    bar.update(_shard_size(partials[-1]))
        else:
            futures = client.map(fly_shard, [executable] * shards, [text] * shards, numbers,
                                 [shards] * shards, [threads_per_shard] * shards,
                                 key=[f"fragtraj-field-{s}-of-{shards}" for s in numbers],
                                 pure=False)
            partials = _gathered(client, futures, bar)
    finally:
        if bar is not None:
            bar.close()
    return merge_partials(program, partials, told)

"""Fly a fragment field on a Dask cluster and write summary.json and rings.csv:
a local cluster of N worker processes started and stopped here, or the
scheduler of a running cluster (a Slurm-backed one, say). Ends, as fragtraj
field does, with the field's summary on standard error."""

import contextlib
import sys
import warnings

from ._field import FieldError, _description_text, field
from ._message_text import quoted


def add_arguments(parser):
    parser.add_argument("description", metavar="FIELD.json", help="the field description (JSON)")
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--local-cluster", type=int, metavar="N",
                       help="start a local Dask cluster of N worker processes")
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="use the running Dask cluster whose scheduler is at ADDRESS")
    parser.add_argument("--shards", type=int, help="shards (default: four per worker thread)")
    parser.add_argument("--out", default=".", help="folder for the outputs (default: .)")
    parser.add_argument("--executable", help="the fragtraj program, by the same path on every "
                        "worker (default: $FRAGTRAJ_EXECUTABLE, else the one the package "
                        "carries, else fragtraj on PATH)")
    parser.add_argument("--units", choices=("si", "us"), default="si",
                        help="the summary's units: si (m, J, m²) or us (ft, ft·lbf, ft²); the files stay SI")
    parser.add_argument("--quiet", action="store_true",
                        help="no progress (shown only on a terminal) and no summary on standard error")


def _client_at(address):
    """A client of the scheduler at ADDRESS; an address that is none is a
    FieldError naming it."""
    from distributed import Client

    try:
        return Client(address)
    except (ValueError, TypeError) as error:  # OSError (no answer) is told as it is
        raise FieldError(f"--scheduler {quoted(address)}: not a scheduler's address ({error})") from None


def main(args):
    from distributed import Client, LocalCluster

    try:
        # Read before a cluster starts: a description that cannot be one ends here.
        description = _description_text(args.description)
        with contextlib.ExitStack() as stack:
            if args.local_cluster is not None:
                if args.local_cluster < 1:
                    raise FieldError("--local-cluster needs at least 1 worker")
                cluster = stack.enter_context(LocalCluster(
                    n_workers=args.local_cluster, threads_per_worker=1, processes=True,
                    dashboard_address=None))
                client = stack.enter_context(Client(cluster))
            else:
                client = stack.enter_context(_client_at(args.scheduler))
            with warnings.catch_warnings():  # the summary below ends with them
                warnings.simplefilter("ignore", RuntimeWarning)
                result = field(description, client, args.shards, executable=args.executable,
                               progress=sys.stderr.isatty() and not args.quiet, units=args.units)
    except (FieldError, OSError) as error:  # OSError: no scheduler at that address
        printable = "".join(c if c.isprintable() else "?" for c in str(error))
        print(f"python3 -m fragtraj field: {printable}", file=sys.stderr)
        return 2
    try:
        result.write(args.out)
    except OSError as error:
        print(f"python3 -m fragtraj field: cannot write {error.filename}: {error.strerror}",
              file=sys.stderr)
        return 2
    if not args.quiet and result.summary_text:
        sys.stderr.write(result.summary_text)  # the program's own lines, as fragtraj field ends
    return 0

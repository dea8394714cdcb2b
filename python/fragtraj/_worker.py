"""fragtraj-worker: a Dask worker run by this package's own interpreter.

In a virtual environment, ``dask worker`` is Debian's ``/usr/bin/dask``,
whose first line names ``/usr/bin/python3``: its worker cannot import a
package installed in the environment, and every shard of a field is refused.
This command is the same worker (``distributed``'s ``dask worker``, with its
options) started by the interpreter the package is installed for."""

import sys


def main():
    try:
        from distributed.cli.dask_worker import main as worker
    except ImportError as error:
        print(f"fragtraj-worker: Dask's distributed cannot be loaded ({error}); "
              "Debian: python3-distributed", file=sys.stderr)
        return 2
    return worker(prog_name="fragtraj-worker")


if __name__ == "__main__":
    sys.exit(main())

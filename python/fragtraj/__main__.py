"""python3 -m fragtraj SUBCOMMAND ...: the package's pictures and tools from a
shell. Each subcommand lives in its own module and registers itself here."""

import argparse
import sys


def _subcommands():
    # name -> (module, help); each module offers add_arguments(parser) and main(args).
    return {
        "plot": ("fragtraj.plot_command", "draw a picture of a case, a curve or a field"),
        "field": ("fragtraj.field_command", "fly a fragment field on a Dask cluster"),
        "report": ("fragtraj.report_command", "write a field's report as HTML or PDF"),
    }


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m fragtraj",
                                     description="fragtraj's Python tools.")
    commands = parser.add_subparsers(dest="command", metavar="COMMAND", required=True)
    modules = {}
    for name, (module_name, help_text) in _subcommands().items():
        try:
            module = __import__(module_name, fromlist=["main"])
        except ModuleNotFoundError as error:
            if error.name != module_name:
                raise
            continue  # a subcommand this installation does not have
        modules[name] = module
        module.add_arguments(commands.add_parser(name, help=help_text,
                                                 description=module.__doc__))
    args = parser.parse_args(argv)
    return modules[args.command].main(args)


if __name__ == "__main__":
    sys.exit(main())

"""A command's options in its page, taken from the command's own `--help` when
the documentation is built, so the page cannot drift from the program.

    ```{command-synopsis} fragtraj batch
    ```
    ```{command-options} fragtraj batch
    ```

run `fragtraj batch --help` (the built program, or `python3 -m fragtraj ...`
with the built package); the first writes its usage (and a description that
follows it), the second its arguments and options as definition lists and what
follows them as a literal block. The same parser serves the
manual pages' test, which holds every page to its command's options.
"""

import os
import re
import subprocess
import sys
import textwrap
from functools import lru_cache

# CLI11 ("Options:") and argparse ("options:", "positional arguments:") headings.
SECTION = re.compile(r"^(?P<title>[A-Za-z][A-Za-z ]*):$")
ITEM = re.compile(r"^  (?P<name>\S.*?)(?:\s{2,}(?P<text>\S.*))?$")
LONG_OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
LISTS = {"positionals": "Arguments", "positional arguments": "Arguments",
         "options": "Options", "subcommands": "Commands"}


def argv(command, build):
    """The argument vector that runs COMMAND ("fragtraj batch", "python3 -m
    fragtraj plot") from the build tree BUILD."""
    words = command.split()
    if words[0] == "fragtraj":
        return [os.path.join(build, "fragtraj"), *words[1:]]
    if words[:3] == ["python3", "-m", "fragtraj"]:
        return [sys.executable, *words[1:]]
    raise ValueError(f"not a fragtraj command: {command!r}")


def has_package(build):
    return os.path.isdir(os.path.join(build, "python", "fragtraj"))


@lru_cache(maxsize=None)
def help_text(command, build):
    env = {**os.environ, "COLUMNS": "1000",  # argparse: one line an option
           "PYTHONPATH": os.path.join(build, "python")}
    ran = subprocess.run([*argv(command, build), "--help"], capture_output=True, text=True,
                         env=env, timeout=60)
    if ran.returncode != 0:
        raise RuntimeError(f"{command} --help: status {ran.returncode}: {ran.stderr.strip()}")
    return ran.stdout


def parse(text):
    """--help's parts: the summary (before the usage), the usage, the lists
    [(title, [(name, text)])] and the lines after the lists."""
    lines = text.rstrip("\n").splitlines()
    usage_at = next(i for i, line in enumerate(lines) if line.lower().startswith("usage:"))
    summary = lines[:usage_at]
    usage, rest = [lines[usage_at]], lines[usage_at + 1:]
    while rest and rest[0].startswith(" "):  # argparse continues a long usage
        usage.append(rest.pop(0))
    lists, before, after, current = [], [], [], None
    for line in rest:
        heading = SECTION.match(line)
        if heading and heading["title"].lower() in LISTS:
            current = (LISTS[heading["title"].lower()], [])
            lists.append(current)
            continue
        item = ITEM.match(line) if current is not None else None
        if item and not line.startswith("   "):
            current[1].append([item["name"].strip(), item["text"] or ""])
        elif current is not None and line.startswith("   ") and current[1]:
            previous = current[1][-1]
            previous[1] = (previous[1] + " " + line.strip()).strip()
        else:
            current = None
            (after if lists else before).append(line)
    return {"summary": "\n".join(summary).strip(), "usage": "\n".join(usage),
            "description": "\n".join(before).strip("\n"),
            "lists": [(title, [tuple(i) for i in items]) for title, items in lists],
            "after": "\n".join(after).strip("\n")}


def options(text):
    """The long options a --help offers."""
    found = set()
    for title, items in parse(text)["lists"]:
        if title == "Options":
            for name, _ in items:
                found.update(LONG_OPTION.findall(name))
    return found


def _wrapped(text):
    """TEXT with its long one-line paragraphs wrapped (argparse, told of a wide
    terminal, writes a description as one line); laid-out lines stay."""
    paragraphs = text.split("\n\n")
    return "\n\n".join(textwrap.fill(p, 78, break_long_words=False, break_on_hyphens=False)
                       if "\n" not in p and len(p) > 78 else p for p in paragraphs)


def _directives():
    from docutils import nodes
    from docutils.parsers.rst import Directive

    class CommandDirective(Directive):
        required_arguments = 1
        final_argument_whitespace = True

        def parts(self):
            build = self.state.document.settings.env.config.fragtraj_build_dir
            if self.arguments[0].startswith("python3") and not has_package(build):
                # A build without the package (the sanitizers') documents the program alone.
                return {"usage": "", "description": "", "lists": [], "after": ""}
            return parse(help_text(self.arguments[0], build))

    class CommandSynopsis(CommandDirective):
        def run(self):
            parts = self.parts()
            usage = re.sub(r"^usage: ", "", " ".join(parts["usage"].split()), flags=re.I)
            usage = textwrap.fill(usage, 78, subsequent_indent="    ",
                                  break_long_words=False, break_on_hyphens=False)
            result = [nodes.literal_block(text=usage)] if usage else []
            if parts["description"]:
                result.append(nodes.literal_block(text=_wrapped(parts["description"])))
            return result

    class CommandOptions(CommandDirective):
        def run(self):
            parts, result = self.parts(), []
            for title, items in parts["lists"]:
                if title == "Commands":
                    continue  # each has a page of its own
                entries = nodes.definition_list()
                for name, meaning in items:
                    entries += nodes.definition_list_item(
                        "", nodes.term("", "", nodes.literal(text=name)),
                        nodes.definition("", nodes.paragraph(text=meaning or "")))
                result += [nodes.rubric(text=title), entries]
            if parts["after"]:
                result.append(nodes.literal_block(text=parts["after"]))
            return result

    return CommandSynopsis, CommandOptions


def setup(app):
    app.add_config_value("fragtraj_build_dir", "", "env")
    synopsis, options_list = _directives()
    app.add_directive("command-synopsis", synopsis)
    app.add_directive("command-options", options_list)
    return {"parallel_read_safe": True}

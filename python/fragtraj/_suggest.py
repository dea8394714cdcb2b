"""The command or option a mistyped word most likely meant, as the program
says it ("feild": did you mean field?)."""

import difflib


def meant(word, choices):
    """"; did you mean CHOICE?" for the one of CHOICES nearest WORD, or ""."""
    near = difflib.get_close_matches(word, list(choices), n=1, cutoff=0.75)
    return f"; did you mean {near[0]}?" if near else ""


def parse_error(parser, message):
    """argparse's MESSAGE, with what an unrecognized option most likely meant."""
    prefix = "unrecognized arguments: "
    if message.startswith(prefix):
        options = [o for action in parser._actions for o in action.option_strings if o.startswith("--")]
        for word in message[len(prefix):].split():
            if word.startswith("--"):
                hint = meant(word.split("=", 1)[0], options)
                if hint:
                    return message + hint
    return message

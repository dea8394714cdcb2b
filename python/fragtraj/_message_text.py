"""Texts from outside (names, keys, cells, options) as the package's messages
show them, in the program's own form: in double quotes, with every byte that
is not printable ASCII, and the backslash and the quote, written as \\xHH. So
a message shows where the text ends and never carries a raw control byte to
a terminal: 7"60 is "7\\x2260", as `fragtraj batch` says it."""


def printable(text):
    """TEXT with each byte of its UTF-8 that is not printable ASCII, and the
    backslash, written as \\xHH."""
    return "".join(chr(b) if 0x20 <= b < 0x7F and b != 0x5C else f"\\x{b:02X}"
                   for b in str(text).encode("utf-8", "surrogateescape"))


def quoted(value):
    """VALUE in double quotes as a message shows it; a value that is no text
    (a number, None) as its repr, made printable alike."""
    if not isinstance(value, str):
        return printable(repr(value))
    return '"' + printable(value).replace('"', "\\x22") + '"'

"""Input files read with the executable's limits: a JSON file no larger than
its kind may be and refused at its first byte when it is no JSON object (so
/dev/zero or an endless FIFO cannot take all memory), text lines no longer
than the longest a record file may hold. Every refusal is one line that names
the file; no drawing here."""

import codecs
import csv
import json
import math

MAX_DESCRIPTION_BYTES = 32 << 20  # a field description, as the executable reads one
MAX_SUMMARY_BYTES = 64 << 20     # a summary: the description and a few figures per criterion
MAX_MAP_BYTES = 1 << 30          # a rings.geojson: a polygon of some 2 kB per cell
MAX_LINE_CHARACTERS = 1 << 20    # a line of a record file, as the executable's readers take
_CHUNK = 1 << 16
_WHITESPACE = b" \t\r\n"


class InputFileError(ValueError):
    """A file that cannot be read as what it should be; the message is one line."""


def _not_utf8(data):
    if data.startswith((codecs.BOM_UTF16_LE, codecs.BOM_UTF16_BE)):
        return "in UTF-16, not UTF-8"
    return "not UTF-8"


def read_json_object(path, max_bytes, what, numbers_only=True):
    """The JSON object in the file PATH, read in chunks: refused in one line
    naming PATH when it cannot be read, is larger than MAX_BYTES, begins with
    anything but an object, is not UTF-8, or is not JSON (see json_object)."""
    return json_object(read_json_bytes(path, max_bytes, what), f"{path}: ", what, numbers_only)


def read_json_text(path, max_bytes, what):
    """The text of the file PATH, read as read_json_object reads it, for a
    reader that parses it itself (the executable)."""
    data = read_json_bytes(path, max_bytes, what)
    try:
        return data.decode("utf-8-sig")
    except UnicodeDecodeError:
        raise InputFileError(f"{path}: {_not_utf8(data)}") from None


def read_json_bytes(path, max_bytes, what):
    """The bytes of the file PATH, refused at its first byte that shows it is
    no JSON object, or once there are more than MAX_BYTES of them."""
    data = bytearray()
    try:
        with open(path, "rb") as file:
            while chunk := file.read(_CHUNK):
                data += chunk
                first = data.removeprefix(codecs.BOM_UTF8).lstrip(_WHITESPACE)[:1]
                if first and first != b"{":
                    raise InputFileError(f"{path}: not {what} (it is no JSON object)")
                if len(data) > max_bytes:
                    raise InputFileError(f"{path}: larger than {max_bytes} bytes, the most {what} "
                                         "may hold")
    except OSError as error:
        raise InputFileError(f"{path}: {error.strerror}") from None
    return bytes(data)


def _refuse_constant(name):
    raise ValueError(f"{name} is no JSON number")


def _finite_number(text):
    value = float(text)
    if not math.isfinite(value):
        raise ValueError(f"the number {text[:40]} is out of range")
    return value


def json_object(data, where, what, numbers_only=True):
    """DATA (bytes or text) as a JSON object, strictly: no NaN or Infinity, no
    number past a double's range (unless not NUMBERS_ONLY: then they are read
    as floats, for a caller that refuses them naming where they are). WHERE
    begins each refusal."""
    if isinstance(data, (bytes, bytearray)):
        try:
            data = bytes(data).decode("utf-8-sig")
        except UnicodeDecodeError:
            raise InputFileError(f"{where}{_not_utf8(data)}") from None
    try:
        value = json.loads(data, parse_constant=_refuse_constant, parse_float=_finite_number) \
            if numbers_only else json.loads(data)
    except json.JSONDecodeError as error:
        raise InputFileError(f"{where}not JSON ({error.msg} at line {error.lineno})") from None
    except (ValueError, RecursionError) as error:
        reason = "nested too deeply" if isinstance(error, RecursionError) else str(error)
        raise InputFileError(f"{where}not JSON ({reason})") from None
    if not isinstance(value, dict):
        raise InputFileError(f"{where}not {what} (it is no JSON object)")
    return value


def bounded_lines(stream, where):
    """The lines of STREAM, refusing one longer than MAX_LINE_CHARACTERS
    before it is read whole. WHERE, then the line's number, begins a refusal."""
    for number, line in enumerate(iter(lambda: stream.readline(MAX_LINE_CHARACTERS + 1), ""), 1):
        if len(line) > MAX_LINE_CHARACTERS:
            raise InputFileError(f"{where}{number}: a line longer than {MAX_LINE_CHARACTERS} "
                                 "characters")
        if "\r" in line.rstrip("\r\n") or line.endswith("\r"):
            raise InputFileError(f"{where}{number}: a line that ends in a carriage return "
                                 "alone (lines end in a line feed)")
        yield line


def csv_rows(stream, where):
    """A csv.DictReader over STREAM's bounded lines; a malformed row is an
    InputFileError when it is read (see read_csv_rows)."""
    return csv.DictReader(bounded_lines(stream, where))


def read_csv_rows(reader, where):
    """Every row of READER, a malformed one refused in one line."""
    try:
        return list(reader)
    except csv.Error as error:
        raise InputFileError(f"{where}{reader.line_num}: {error}") from None

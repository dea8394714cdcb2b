"""What the commands say as warnings on standard error, said in Python as
``warnings.warn(..., RuntimeWarning)``: a caller can then see, record, filter
or raise them with the ``warnings`` module."""

import warnings

# A batch of many odd cases says this many, then how many more there are.
_CASES_SAID = 10


def warn(texts, stacklevel=3):
    """Each of TEXTS as a RuntimeWarning, from the caller's caller."""
    for text in texts:
        warnings.warn(text, RuntimeWarning, stacklevel=stacklevel)


def entry_warnings(text):
    """The warnings of a run's record text (``"; "`` between them)."""
    return [part for part in str(text).split("; ") if part] if text else []


def warn_cases(column, stacklevel=3):
    """The warnings of a batch's ``warnings`` column, one per case as
    ``fragtraj batch`` says them ("case 3: humidity 50 above 1 ..."), the first
    few cases; then how many more cases warned."""
    warned = [(i, text) for i, text in enumerate(column) if text]
    said = [f"case {i + 1}: {part}" for i, text in warned[:_CASES_SAID] for part in entry_warnings(text)]
    if len(warned) > _CASES_SAID:
        said.append(f"{len(warned) - _CASES_SAID} more cases have warnings (their 'warnings' column)")
    warn(said, stacklevel + 1)

"""Results as a pandas DataFrame, for those who have pandas."""


def to_frame(columns):
    """The dict of result columns as a DataFrame, in the same column order."""
    try:
        import pandas
    except ImportError as error:
        raise ImportError("as_frame=True needs pandas (Debian: python3-pandas)") from error
    return pandas.DataFrame(columns)

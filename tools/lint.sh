#!/bin/sh
# The lint stage: pyflakes over our Python, clang-tidy (the checks of
# .clang-tidy) over our C++ sources in parallel, from BUILD's compile database.
# Usage: tools/lint.sh BUILD [JOBS]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
jobs="${2:-$(nproc)}"
cd "$root"
/usr/bin/python3 -m pyflakes python tools tests bench examples
echo "pyflakes: clean"
# Only the program's and the Python core's sources, not the tests'; its talk
# goes to a log, shown when a check fails. The flight's -Wdouble-promotion is
# GCC's, which the build enforces; clang's wider one is left to it.
log="$build/clang-tidy.log"
if ! run-clang-tidy-14 -quiet -p "$build" -j "$jobs" -extra-arg=-Wno-double-promotion \
    "^$root/(src|python/src)/" > "$log" 2>&1; then
  grep -v -e '^[0-9]* warnings* generated\.$' -e '^clang-tidy-14 ' -e '^Suppressed ' "$log"
  echo "clang-tidy: the findings above (checks and reasons in .clang-tidy)" >&2
  exit 1
fi
echo "clang-tidy: clean"

#!/bin/sh
# Installs the build into a temporary prefix, finds the manual page there with
# man, and renders it (the build tree's copy too) without a single warning.
# Argument: the executable in the build tree.
set -eu
build=$(cd "$(dirname "$1")" && pwd)
while [ ! -f "$build/CMakeCache.txt" ]; do
  [ "$build" != / ] || { echo "no build tree above $1"; exit 1; }
  build=$(dirname "$build")
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

# man-db's sandbox and a missing locale would only add noise of their own.
export LC_ALL=C.UTF-8 MAN_DISABLE_SECCOMP=1 MANWIDTH=80
page=$prefix/share/man/man1/fragtraj.1
[ -f "$page" ] || { echo "not installed: share/man/man1/fragtraj.1"; exit 1; }
found=$(MANPATH="$prefix/share/man" man -w fragtraj)
[ "$found" = "$page" ] || { echo "man -w finds '$found', not $page"; exit 1; }

fail=0
for copy in "$page" "$build/fragtraj.1"; do
  warnings=$(groff -man -ww -z "$copy" 2>&1)
  [ -z "$warnings" ] || { echo "groff warns on $copy: $warnings"; fail=1; }
  for width in 80 60; do
    warnings=$(MANWIDTH=$width man -l "$copy" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "man -l warns at width $width on $copy: $warnings"; fail=1; }
  done
done
grep -q '@[A-Z_]*@' "$page" && { echo "a placeholder is left in the installed page"; fail=1; }

# The page names every section a reader looks for, every entry by the name the
# commands use, and every command.
text=$(MANPATH="$prefix/share/man" man fragtraj)
for word in NAME SYNOPSIS DESCRIPTION OPTIONS ENTRIES RESULTS 'FAULT BOXES' 'CHOOSING THE STEP' \
            COMMANDS 'EXIT STATUS' ENVIRONMENT FILES 'SEE ALSO' --display --help --version \
            FRAGTRAJ_DISPLAY launch_x launch_y angle speed air_temperature \
            propellant_temperature pressure humidity form_coefficient mass density range_wind \
            cross_wind step 'fragtraj batch' 'fragtraj table' 'fragtraj maxrange' \
            'fragtraj solve' 'fragtraj field' 'fragtraj field-merge'; do
  printf '%s\n' "$text" | grep -q -e "$word" || { echo "the page does not name: $word"; fail=1; }
done
[ "$fail" = 0 ] && echo "installed, found and rendered: $page"
exit "$fail"

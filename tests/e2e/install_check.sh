#!/bin/sh
# Installs the build into a temporary prefix and runs the installed program
# through the pipe display, and its report. Argument: the build directory.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/fragtraj lib/fragtraj/fragtraj-window.so lib/fragtraj/fragtraj-geo.so share/applications/fragtraj.desktop \
            share/icons/hicolor/scalable/apps/fragtraj.svg; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
grep -qx 'Name=fragtraj' "$prefix/share/applications/fragtraj.desktop"
grep -qx 'Terminal=false' "$prefix/share/applications/fragtraj.desktop"
output=$(printf '0\n0\n45\n800\n15\n21\n760\n.5\n1\n.01\n7800\n0\n0\n1\n' | env -u DISPLAY "$prefix/bin/fragtraj")
expected=$(cat "$(dirname "$0")/expected/standard_run.txt")
[ "$output" = "$expected" ] || { echo "the installed program shows another screen"; exit 1; }
# The installed report finds the package installed beside it, with nothing on PYTHONPATH.
if ls -d "$prefix"/lib/python3*/site-packages/fragtraj >/dev/null 2>&1; then
  mkdir "$prefix/field"
  printf '%s' '{"mass": {"fixed": 0.01}, "speed": {"fixed": 500}, "elevation": {"fixed": 20},
    "fragments_real": 10, "fragments_flown": 10, "seed": 1, "rings": {"width": 10, "to": 1000}}' \
    >"$prefix/field/field.json"
  "$prefix/bin/fragtraj" field "$prefix/field/field.json" --quiet --out "$prefix/field"
  env -u PYTHONPATH "$prefix/bin/fragtraj" report "$prefix/field" -o "$prefix/field/report.html"
  grep -q '<data value=' "$prefix/field/report.html" || { echo "the installed report holds no figures"; exit 1; }
  # So does its plot, by the file the package's install laid down in the share folder.
  grep -qx "package=../../$(cd "$prefix" && ls -d lib/python3*/site-packages)" "$prefix/share/fragtraj/python-package.txt"
  env -u PYTHONPATH MPLBACKEND=Agg "$prefix/bin/fragtraj" plot trajectory -o "$prefix/field/path.svg" \
    --case "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1"
  grep -q '<svg' "$prefix/field/path.svg" || { echo "the installed plot drew no picture"; exit 1; }
fi
# The installed program finds its map module in the library folder.
printf '%s\n' '{"mass": {"fixed": 0.01}, "speed": {"fixed": 300}, "elevation": {"fixed": 10},' \
  '"fragments_real": 10, "fragments_flown": 4, "seed": 1, "rings": {"width": 50, "to": 500},' \
  '"site": {"latitude": 52.1, "longitude": 13.6}}' > "$prefix/site.json"
"$prefix/bin/fragtraj" field "$prefix/site.json" --quiet --out "$prefix/map"
[ -s "$prefix/map/rings.geojson" ] || { echo "the installed program drew no map"; exit 1; }
echo "installed and ran: $prefix"

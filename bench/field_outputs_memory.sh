#!/bin/sh
# Peak memory of fragtraj field for the largest descriptions it accepts:
# 10^7 cells, 10^6 rings, 16 criteria of 256-character names, 10^7 cells
# with a site (the map), and --impacts with --impact-map for many fragments.
# Flat figures mean the outputs stream. Usage: field_outputs_memory.sh [build dir]
# (the map case writes about 5 GB to a temporary folder).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build}/fragtraj
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# NAME, then the description's keys past the common ones, as JSON text.
case_of() {
  printf '{"mass": {"fixed": 0.01}, "speed": {"normal": {"mean": 600, "sd": 50}}, "elevation": {"uniform": {"from": 0, "to": 60}}, "fragments_real": 1000, "seed": 1, %s}\n' "$2" >"$work/$1.json"
}
names=$(awk 'BEGIN { for (i = 0; i < 16; i++) { printf "%s{\"name\": \"%02d", (i ? ", " : ""), i; for (j = 0; j < 254; j++) printf "x"; printf "\"}" } }')
site='"site": {"latitude": 52.1, "longitude": 13.6}'
case_of cells '"fragments_flown": 1000, "rings": {"width": 1, "to": 2500}, "sectors": 3600'
case_of rings '"fragments_flown": 1000, "rings": {"width": 0.001, "to": 1000}'
case_of names "\"fragments_flown\": 1000, \"rings\": {\"width\": 1, \"to\": 2500}, \"sectors\": 250, \"hazards\": [$names]"
case_of map "\"fragments_flown\": 1000, \"rings\": {\"width\": 1, \"to\": 2500}, \"sectors\": 3600, $site"
case_of fragments "\"fragments_flown\": 1000000, \"entries\": {\"step\": \"20\"}, \"rings\": {\"width\": 10, \"to\": 3000}, $site"

printf '%-10s %10s %9s %14s\n' case wall_s peak_kB "outputs_MB"
for name in cells rings names map fragments; do
  out="$work/out-$name"
  mkdir -p "$out"
  extra=""
  [ "$name" = fragments ] && extra="--impacts $out/impacts.csv --impact-map $out/impacts.geojson"
  # shellcheck disable=SC2086
  /usr/bin/time -f "%e %M" -o "$work/time" "$program" field "$work/$name.json" --quiet --out "$out" $extra
  printf '%-10s %10s %9s %14s\n' "$name" $(cat "$work/time") "$(du -sm "$out" | cut -f1)"
  rm -rf "$out"
done

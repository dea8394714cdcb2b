#!/bin/sh
# Wall time and peak memory of fragtraj field for growing fragment counts
# (flat memory without --impacts), and the cost of splitting one field into
# 100 shards run one after another and merged. Usage: field_scale.sh FRAGTRAJ [COUNTS...]
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
counts=${*:-"10000 100000 1000000"}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

description() {  # the README's worked example with $1 fragments flown
  sed "s/\"fragments_flown\": [0-9]*/\"fragments_flown\": $1/" "$here/../examples/shell_field.json" >"$work/field-$1.json"
}

measure() {  # prints wall seconds and peak resident kB of the command given
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
  cat "$work/time"
}

echo "fragments  wall_s  peak_kB"
for n in $counts; do
  description "$n"
  echo "$n $(measure "$program" field "$work/field-$n.json" --quiet --out "$work/out-$n")"
done

n=100000
description $n
whole=$(measure "$program" field "$work/field-$n.json" --quiet --out "$work/whole")
start=$(date +%s.%N)
i=1
while [ $i -le 100 ]; do
  "$program" field "$work/field-$n.json" --quiet --shard $i/100 --out "$work/parts"
  i=$((i + 1))
done
shards=$(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $start }")
merge=$(measure "$program" field-merge "$work"/parts/part-*-of-100.json --out "$work/merged")
cmp "$work/whole/summary.json" "$work/merged/summary.json"
cmp "$work/whole/rings.csv" "$work/merged/rings.csv"
echo "$n fragments: unsplit ${whole%% *} s; 100 shards one after another $shards s; merge ${merge%% *} s (${merge##* } kB); outputs identical"

#!/bin/sh
# Wall time, rate and peak memory of fragtraj field for growing fragment
# counts on every core (flat memory without --impacts), and the cost of
# splitting one field into 100 shards run one after another and merged.
# Usage: [FLIGHT=calculator] field_scale.sh FRAGTRAJ [COUNTS...]
# (the accurate flight by default, 10^4 to 10^7 fragments; the calculator
# takes about a hundred times as long, so give it smaller counts).
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
flight=${FLIGHT:-accurate}
counts=${*:-"10000 100000 1000000 10000000"}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

description() {  # the README's worked example with $1 fragments flown by $flight
  sed -e "s/\"fragments_flown\": [0-9]*/\"fragments_flown\": $1/" \
      -e "s/^{/{\"flight\": \"$flight\",/" "$here/../examples/shell_field.json" >"$work/field-$1.json"
}

measure() {  # prints wall seconds and peak resident kB of the command given
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
  cat "$work/time"
}

echo "$flight flight on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before"
echo "fragments  wall_s  peak_kB  fragments/s"
for n in $counts; do
  description "$n"
  figures=$(measure "$program" field "$work/field-$n.json" --quiet --out "$work/out-$n")
  echo "$n $figures $(awk "BEGIN { t = ${figures%% *}; printf \"%.0f\", (t > 0 ? $n / t : 0) }")"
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
merge=$(measure "$program" field-merge "$work"/parts/part-*-of-100.json --quiet --out "$work/merged")
cmp "$work/whole/summary.json" "$work/merged/summary.json"
cmp "$work/whole/rings.csv" "$work/merged/rings.csv"
echo "$n fragments: unsplit ${whole%% *} s; 100 shards one after another $shards s; merge ${merge%% *} s (${merge##* } kB); outputs identical"

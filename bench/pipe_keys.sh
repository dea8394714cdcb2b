#!/bin/sh
# Keys a second through the pipe display: a paste of typing and backspaces
# and then one case, the final screen written. Usage: pipe_keys.sh [build dir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build}/fragtraj
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for count in 10000 100000; do
  awk -v count="$count" 'BEGIN {
    for (i = 0; i < count / 6; i++) printf "123\b\b\b"
    n = split("0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1", entries, " ")
    for (i = 1; i <= n; i++) printf "%s\r", entries[i]
  }' >"$work/keys"
  keys=$(wc -c <"$work/keys")
  /usr/bin/time -f "%e" -o "$work/time" "$program" --display pipe <"$work/keys" >"$work/screen"
  seconds=$(cat "$work/time")
  echo "$keys keys: $seconds s, $(awk -v k="$keys" -v s="$seconds" 'BEGIN { printf "%.0f", k / (s > 0.01 ? s : 0.01) }') keys/s"
done

#!/bin/sh
# Peak memory of fragtraj batch and table against the number of cases
# (10^4, 10^5, 10^6 streamed through a pipe), measured by /usr/bin/time -v.
# Flat figures mean the cases stream. Usage: bench/commands_memory.sh [build dir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
program=$build/fragtraj
header="id,launch_x,launch_y,angle,speed,air_temperature,propellant_temperature,pressure,humidity,form_coefficient,mass,density,range_wind,cross_wind,step"

# COUNT cases of a 10 g fragment at 5-85 degrees, step 10 (short runs, so
# the reading and writing weigh as much as they can against the runs).
cases() {
  awk -v count="$1" -v header="$header" 'BEGIN {
    print header
    for (i = 0; i < count; i++)
      printf "%d,0,0,%d,%d,15,21,760,.5,1,.01,7800,%d,%d,10\n", i, 5 + i % 81, 200 + i % 900, i % 5 - 2, i % 3
  }'
}

peak() {  # peak resident set of the command, kB
  cases "$1" | /usr/bin/time -v "$program" "$2" --quiet --threads "${THREADS:-4}" - 2>&1 >/dev/null |
    awk '/Maximum resident set size/ { print $6 }'
}

printf '%-8s %14s %14s\n' cases "batch peak kB" "table peak kB"
for count in 10000 100000 1000000; do
  printf '%-8s %14s %14s\n' "$count" "$(peak "$count" batch)" "$(peak "$count" table)"
done

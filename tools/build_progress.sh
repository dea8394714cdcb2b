#!/bin/sh
# Runs a build command with all its talk appended to LOG and shows only how
# far it has come: one line rewritten in place on a terminal, a line at each
# tenth otherwise; the whole log when the build fails. A first build takes
# minutes, and minutes of silence read as a hang.
# Usage: build_progress.sh LOG COMMAND [ARGUMENT...]
set -u
log=$1
shift
status_file="$log.status"
if [ -t 1 ]; then terminal=1; else terminal=0; fi
echo "building (the first build takes a minute or two; its talk: $log)"
{ "$@" 2>&1; echo $? > "$status_file"; } | tee -a "$log" | awk -v terminal="$terminal" '
  # CMake'"'"'s progress: "[ 45%] Building CXX object ...".
  /^\[ *[0-9]+%\]/ {
    done = $0
    sub(/^\[ */, "", done)
    sub(/%\].*/, "", done)
    done += 0
    if (terminal && done != shown) { printf "\r  %3d %%", done; fflush(); shown = done }
    if (!terminal && int(done / 10) > int(shown / 10)) { printf "  %d %%\n", done; fflush(); shown = done }
  }
  END { if (terminal && shown != "") printf "\n" }'
status=$(cat "$status_file" 2>/dev/null || echo 1)
rm -f "$status_file"
[ "$status" -eq 0 ] || cat "$log"
exit "$status"

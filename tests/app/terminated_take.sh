#!/usr/bin/env bash
# A logout or shutdown in the middle of a take: the built Molvane gets SIGTERM
# while recording, ends the take, writes it out and exits cleanly; the files
# hold the whole take and its log says so.   terminated_take.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
. "$(dirname "$0")/session.sh"
open_recorder

# REC sits at (6, 46, 80 x 32) on the recorder screen.
# Three seconds from when the take is seen running, not from the click.
xdotool mousemove --window "$window" $rec_at click 1
wait_state 5
sleep 3
kill -TERM "$app_pid"

status=0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
wait "$app_pid" || status=$?
app_pid=
[ "$status" = 0 ] || { echo "Molvane ended with status $status"; exit 1; }

check_take "$folder"
grep -q "all files written" "$folder"/*.log || { echo "the take's log does not end with its files written"; cat "$folder"/*.log; exit 1; }
# Three seconds of take at the least, not only what the last header refresh held.
samples=$(grep -o "stopped after [0-9]*" "$folder"/*.log | grep -o "[0-9]*$")
[ "$samples" -ge $((48000 * 29 / 10)) ] || { echo "only $samples samples"; exit 1; }
echo "terminated take: $samples samples per track, all written"

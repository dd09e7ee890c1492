#!/usr/bin/env bash
# What the screen costs: the built Molvane with 128 tracks from a JACK dummy
# server at 48 kHz (the feeder's signal moving every meter), under a private
# Xvfb. For each window size and each view (track strips, meter bridge) the
# message thread's CPU is read from /proc over SECONDS (15), first idle, then
# recording; the whole process's is printed beside it.
#   scripts/screen-load.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-15}
bash "$here/scripts/install-deps.sh"
MOLVANE_XVFB_SCREEN=1920x1080x24 "$here/tests/screen/xvfb.sh" start :96
"$here/tests/jack/jack-server.sh" start molvane-load 48000 512 128
export DISPLAY=:96 JACK_DEFAULT_SERVER=molvane-load MOLVANE_TRACKS=128
set -- "$build" "$(mktemp -d)"
. "$here/tests/app/session.sh"
trap 'cleanup; "$here/tests/jack/jack-server.sh" stop molvane-load; "$here/tests/screen/xvfb.sh" stop :96' EXIT

ticks() { awk '{ print $14 + $15 }' "$1"; }
measure() { # LABEL: the message thread's and the process's CPU over $seconds
  local hz m0 p0 m1 p1
  hz=$(getconf CLK_TCK)
  m0=$(ticks /proc/"$app_pid"/task/"$app_pid"/stat); p0=$(ticks /proc/"$app_pid"/stat)
  sleep "$seconds"
  m1=$(ticks /proc/"$app_pid"/task/"$app_pid"/stat); p1=$(ticks /proc/"$app_pid"/stat)
  awk -v l="$1" -v m=$((m1 - m0)) -v p=$((p1 - p0)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-34s message thread %5.1f%% of a core   (process %5.1f%%)\n", l, 100 * m / hz / s, 100 * p / hz / s }'
}
# METERS / TRACKS, in the tool row under the transport row (an eighth of the
# window's height, 56 to 112 px) and the conditions.
view_button() {
  local WIDTH HEIGHT X Y SCREEN WINDOW transport
  eval "$(xdotool getwindowgeometry --shell "$window")"
  transport=$((HEIGHT / 8 < 56 ? 56 : (HEIGHT / 8 > 112 ? 112 : HEIGHT / 8)))
  xdotool mousemove --window "$window" 204 $((6 + 32 + 4 + transport + 4 + 24 + 4 + 13)) click 1
  sleep 1
}

open_recorder
for size in 960x720 1920x1080; do
  xdotool windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 1
  for view in "track strips" "meter bridge"; do
    measure "$size $view, idle:"
    http 1013 >/dev/null # REC
    wait_state 5
    sleep 1
    measure "$size $view, recording:"
    http 1016 >/dev/null # STOP
    wait_state 0
    sleep 1
    view_button
  done
done
timeout 10 import -window "$window" "$home/last.png" && cp "$home/last.png" "${TMPDIR:-/tmp}/molvane-screen-load.png"

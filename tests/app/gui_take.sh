#!/usr/bin/env bash
# A whole session as a user runs it: the built Molvane on the X server and JACK
# server of the test fixtures (DISPLAY, JACK_DEFAULT_SERVER), with a fresh HOME;
# Ctrl-R in the editor, REC, a few seconds, STOP, then the files on the desktop
# are checked against the signal our feeder plays.
#   gui_take.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
build=$1
shots=${2:-$build/tests/renders}
mkdir -p "$shots"
home=$(mktemp -d)
app_pid=
feeder_pid=
cleanup() {
  [ -n "$feeder_pid" ] && kill "$feeder_pid" 2>/dev/null || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

HOME=$home "$build/src/app/Molvane" >"$home/app.log" 2>&1 &
app_pid=$!

window=$(timeout 20 xdotool search --sync --name "^Molvane - Project Editor$" | head -1)
echo "editor window $window"
sleep 1
import -window "$window" "$shots/app-editor.png"

# The feeder plays into the application's JACK inputs once they exist.
coproc FEEDER { "$build/tests/molvane_jack_feeder" 8 JUCEJack:in_; }
feeder_pid=$FEEDER_PID
read -r -t 20 ready <&"${FEEDER[0]}"
[ "$ready" = ready ] || { echo "feeder not ready"; exit 1; }

# Focus the project name, then Ctrl-R: the editor hands the project over.
xdotool mousemove --window "$window" 150 25 click 1
sleep 0.3
xdotool windowfocus --sync "$window" || true
xdotool key ctrl+r
timeout 10 xdotool search --sync --name "^Molvane - NewProject$" >/dev/null
echo "recorder shown"
sleep 1

# REC sits at (6, 46, 80 x 32) on the recorder screen.
xdotool mousemove --window "$window" 46 62 click 1
sleep 3
import -window "$window" "$shots/app-recording.png"
xdotool mousemove --window "$window" 46 62 click 1
sleep 1

folder="$home/Desktop/Molvane Sessions"
ls -l "$folder"
"$build/tests/molvane_check_take" "$folder" 8
